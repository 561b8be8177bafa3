/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "signals/strip_controls.h"

namespace tolvik {

// The sum of the channel strips, with four plug-in slots, gain and meter. No
// limiting or clipping.
class MasterOutput : public StripControls {
public:
    MasterOutput(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
        : StripControls(sample_rate, block_size, channel_count) {}

    // Sums the blocks whose `audible` flag is set (all of them without flags).
    void process(std::span<const std::vector<AudioFrame>> channel_blocks, std::span<AudioFrame> out,
                 std::span<float> plugin_scratch, std::span<const bool> audible = {}) noexcept;
};

}  // namespace tolvik
