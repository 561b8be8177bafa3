/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "buffer/audio_frame.h"
#include "buffer/sample_format.h"

namespace tolvik {

// Min/max summaries of one sample array at the decimation factors 64, 128, 256, ...
// (frames per point), each level as long as its factor fits in the array.
class DecimatedSamplesMipMap {
public:
    static constexpr std::size_t kSmallestFactor = 64;

    DecimatedSamplesMipMap() = default;
    explicit DecimatedSamplesMipMap(std::span<const float> samples);
    // Integer samples give the points of the same samples read as floats.
    explicit DecimatedSamplesMipMap(std::span<const std::int16_t> samples);
    explicit DecimatedSamplesMipMap(std::span<const Packed24> samples);

    std::size_t level_count() const noexcept { return levels_.size(); }
    bool empty() const noexcept { return levels_.empty(); }
    // Points at `factor` frames per point; empty when the level does not exist.
    std::span<const DecimatedSample> level(std::size_t factor) const noexcept;
    std::size_t held_bytes() const noexcept;

private:
    template <typename Sample>
    void build(std::span<const Sample> samples);

    std::vector<std::vector<DecimatedSample>> levels_;  // levels_[k]: factor 64 << k
};

}  // namespace tolvik
