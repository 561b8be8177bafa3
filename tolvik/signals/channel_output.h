/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <span>

#include "playback/region_envelope.h"
#include "signals/compensation_delay.h"
#include "signals/resampler.h"
#include "signals/source_slot.h"
#include "signals/strip_controls.h"
#include "signals/voice.h"

namespace tolvik {

// One track's strip: voice, four plug-in slots, fade envelope, gain, meter.
class ChannelOutput : public StripControls {
public:
    ChannelOutput(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count);

    // False when the strip had nothing to play and no effect to ring on: the block
    // is silence then, and the master need not add it.
    bool process(const SourceSlot& slot, const Resampler& resampler, std::span<AudioFrame> block,
                 std::span<float> plugin_scratch) noexcept;

    // Audio thread, before process: the strip's own effect latency (the clip's
    // fades must not be carried past their moment by it) and the delay that lines
    // the strip up with the slowest one (before the meter: meters show what is heard).
    void set_latency(std::size_t own_frames, std::size_t compensation_frames) noexcept {
        own_latency_ = own_frames;
        compensation_.set_delay(compensation_frames);
    }

private:
    Voice voice_;
    RegionEnvelope envelope_;
    CompensationDelay compensation_;
    std::size_t own_latency_ = 0;
};

}  // namespace tolvik
