// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/decimated_samples_mip_map.h"

#include <bit>

namespace tolvik {

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const float> samples) {
    const std::size_t n = samples.size();
    if (n < kSmallestFactor)
        return;

    std::vector<DecimatedSample> base((n + kSmallestFactor - 1) / kSmallestFactor);
    for (std::size_t p = 0; p < base.size(); ++p) {
        float min = kFoldMinStart;
        float max = kFoldMaxStart;
        const std::size_t end = std::min(n, (p + 1) * kSmallestFactor);
        for (std::size_t i = p * kSmallestFactor; i < end; ++i)
            fold_min_max(min, max, samples[i], samples[i]);
        base[p] = {min, max};
    }
    levels_.push_back(std::move(base));

    for (std::size_t factor = kSmallestFactor * 2; factor <= n; factor *= 2) {
        const std::vector<DecimatedSample>& below = levels_.back();
        std::vector<DecimatedSample> level((below.size() + 1) / 2);
        for (std::size_t p = 0; p < level.size(); ++p) {
            float min = kFoldMinStart;
            float max = kFoldMaxStart;
            fold_min_max(min, max, below[2 * p].min, below[2 * p].max);
            if (2 * p + 1 < below.size())
                fold_min_max(min, max, below[2 * p + 1].min, below[2 * p + 1].max);
            level[p] = {min, max};
        }
        levels_.push_back(std::move(level));
    }
}

std::span<const DecimatedSample> DecimatedSamplesMipMap::level(std::size_t factor) const noexcept {
    if (factor < kSmallestFactor || !std::has_single_bit(factor))
        return {};
    const auto index =
        static_cast<std::size_t>(std::countr_zero(factor) - std::countr_zero(kSmallestFactor));
    if (index >= levels_.size())
        return {};
    return levels_[index];
}

}  // namespace tolvik
