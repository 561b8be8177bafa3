/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <span>

#include "buffer/audio_frame.h"
#include "playback/gain_ramp.h"

namespace tolvik {

// Where a clip plays, how it fades and at what gain, for one block (seconds).
struct RegionEnvelopeInput {
    double playhead = 0.0;
    double playback_start = 0.0;
    double playback_stop = 0.0;
    double fade_in_duration = 0.0;
    double fade_out_duration = 0.0;
    GainRamp gain;  // as it stands at the block's first frame
};

// A clip's linear fade-in and fade-out, where they overlap the lower one wins,
// times the clip's gain.
class RegionEnvelope {
public:
    explicit RegionEnvelope(std::uint32_t sample_rate = 0) noexcept : sample_rate_(sample_rate) {}

    static double calculate_gain_at(double position, double start, double stop, double fade_in_end,
                                    double fade_out_start) noexcept;

    // Multiplies frame i by the fades at playhead + i / sample rate and by the
    // clip's gain i frames on.
    void process(std::span<AudioFrame> frames, const RegionEnvelopeInput& input) const noexcept;

private:
    std::uint32_t sample_rate_;
};

}  // namespace tolvik
