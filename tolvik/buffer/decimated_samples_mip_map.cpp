// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/decimated_samples_mip_map.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace tolvik {

namespace {

// The (min, max) of a group of samples. Integers are folded as integers and
// converted at the end: the conversion keeps the order, so the points are those
// of the converted samples, for a fraction of the work.
DecimatedSample min_max_of(std::span<const float> group) noexcept {
    // NaN samples never replace the bounds, so a group made only of NaN keeps the start values.
    float min = kFoldMinStart;
    float max = kFoldMaxStart;
    for (const float sample : group)
        fold_min_max(min, max, sample, sample);
    return {min, max};
}

// build calls this only with non-empty groups, so the start values never reach the conversion.
DecimatedSample min_max_of(std::span<const std::int16_t> group) noexcept {
    std::int16_t min = std::numeric_limits<std::int16_t>::max();
    std::int16_t max = std::numeric_limits<std::int16_t>::min();
    for (const std::int16_t sample : group) {
        min = std::min(min, sample);
        max = std::max(max, sample);
    }
    return {int16_to_float(min), int16_to_float(max)};
}

DecimatedSample min_max_of(std::span<const Packed24> group) noexcept {
    std::int32_t min = std::numeric_limits<std::int32_t>::max();
    std::int32_t max = std::numeric_limits<std::int32_t>::min();
    for (const Packed24 packed : group) {
        const std::int32_t sample = unpack24(packed);
        min = std::min(min, sample);
        max = std::max(max, sample);
    }
    return {int24_to_float(min), int24_to_float(max)};
}

}  // namespace

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const float> samples) {
    build(samples);
}

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const std::int16_t> samples) {
    build(samples);
}

DecimatedSamplesMipMap::DecimatedSamplesMipMap(std::span<const Packed24> samples) {
    build(samples);
}

// Capacity is counted, not size, so reserved but unused space is included.
std::size_t DecimatedSamplesMipMap::held_bytes() const noexcept {
    std::size_t bytes = levels_.capacity() * sizeof(levels_.front());
    for (const std::vector<DecimatedSample>& level : levels_)
        bytes += level.capacity() * sizeof(DecimatedSample);
    return bytes;
}

template <typename Sample>
void DecimatedSamplesMipMap::build(std::span<const Sample> samples) {
    const std::size_t n = samples.size();
    // Fewer than 64 samples give no levels at all, so level() returns an empty span for every
    // factor.
    if (n < kSmallestFactor)
        return;

    // The base level has one point per 64 samples, rounded up, and its last point may cover a
    // partial group. n = 200 gives 4 points covering 64, 64, 64 and 8 samples.
    std::vector<DecimatedSample> base((n + kSmallestFactor - 1) / kSmallestFactor);
    for (std::size_t p = 0; p < base.size(); ++p) {
        const std::size_t begin = p * kSmallestFactor;
        base[p] = min_max_of(samples.subspan(begin, std::min(n - begin, kSmallestFactor)));
    }
    levels_.push_back(std::move(base));

    // Each further level pairs the points of the level below, with an odd last point carried on
    // alone. Building stops once the factor exceeds n, so n = 200 gives only the 64 and 128
    // levels.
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
    // Only powers of two from 64 up name a level; a factor of 96 or 32 gives an empty span.
    if (factor < kSmallestFactor || !std::has_single_bit(factor))
        return {};
    // The index is log2(factor) - 6. Factor 512 has 9 trailing zeros, so it maps to levels_[3].
    const auto index =
        static_cast<std::size_t>(std::countr_zero(factor) - std::countr_zero(kSmallestFactor));
    if (index >= levels_.size())
        return {};
    return levels_[index];
}

}  // namespace tolvik
