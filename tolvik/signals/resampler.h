/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <span>

#include "buffer/audio_frame.h"
#include "signals/source_slot.h"

namespace tolvik {

// Linear-interpolation playback of a buffer whose rate differs from the engine's.
class Resampler {
public:
    Resampler(std::uint32_t engine_sample_rate, std::uint16_t output_channel_count) noexcept
        : engine_sample_rate_(engine_sample_rate), output_channel_count_(output_channel_count) {}

    void process(const SourceSlot& slot, std::span<AudioFrame> out) const noexcept;

private:
    std::uint32_t engine_sample_rate_;
    std::uint16_t output_channel_count_;
};

}  // namespace tolvik
