// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/region_envelope.h"

#include <cmath>

namespace tolvik {

// Zero outside [start, stop] and 1 between the fades. Otherwise the linear fade-in and fade-out
// are combined by taking the smaller. With start 0, fade_in_end 1, fade_out_start 0.5 and stop
// 1.5, position 0.75 gives min(0.75, 0.75) = 0.75.
double RegionEnvelope::calculate_gain_at(double position, double start, double stop,
                                         double fade_in_end, double fade_out_start) noexcept {
    if (position < start || position > stop)
        return 0.0;
    if (position >= fade_in_end && position <= fade_out_start)
        return 1.0;
    double g = 1.0;
    if (position < fade_in_end) {
        const double q = (position - start) / (fade_in_end - start);
        // A NaN quotient counts as full gain, and anything over 1 is clamped.
        g = std::isnan(q) ? 1.0 : (q > 1.0 ? 1.0 : q);
    }
    if (position > fade_out_start) {
        const double h = 1.0 - (position - fade_out_start) / (stop - fade_out_start);
        return std::isnan(g) ? h : (h < g ? h : g);
    }
    return g;
}

// Each frame's time is the playhead plus i / rate. The clip ramp is only read at offset i, never
// advanced, and both channels get the same factor.
void RegionEnvelope::process(std::span<AudioFrame> frames,
                             const RegionEnvelopeInput& input) const noexcept {
    const double start = input.playback_start;
    const double stop = input.playback_stop;
    const double fade_in_end = start + input.fade_in_duration;
    const double fade_out_start = stop - input.fade_out_duration;
    const auto rate = static_cast<double>(sample_rate_);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double time = input.playhead + static_cast<double>(i) / rate;
        const auto gain = static_cast<float>(
            calculate_gain_at(time, start, stop, fade_in_end, fade_out_start) * input.gain.at(i));
        frames[i].l *= gain;
        frames[i].r *= gain;
    }
}

}  // namespace tolvik
