/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <span>

#include "buffer/audio_frame.h"
#include "signals/resampler.h"
#include "signals/source_slot.h"

namespace tolvik {

// Reads the clip under the playhead into a channel block.
class Voice {
public:
    explicit Voice(std::uint32_t sample_rate) noexcept : sample_rate_(sample_rate) {}

    void process(const SourceSlot& slot, const Resampler& resampler,
                 std::span<AudioFrame> out) const noexcept;

private:
    std::uint32_t sample_rate_;
};

}  // namespace tolvik
