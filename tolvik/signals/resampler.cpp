// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/resampler.h"

#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

void Resampler::process(const SourceSlot& slot, std::span<AudioFrame> out) const noexcept {
    for (AudioFrame& frame : out)
        frame = {};
    if (output_channel_count_ == 0 || !slot.buffer)
        return;
    const ChunkedLpcmBuffer& buffer = *slot.buffer;
    const auto engine_rate = static_cast<double>(engine_sample_rate_);
    const std::size_t delay = saturating_round(slot.start_delay * engine_rate);
    const double ratio = static_cast<double>(buffer.sample_rate()) / engine_rate;
    const double origin = slot.buffer_position * static_cast<double>(buffer.sample_rate());
    const std::uint16_t right_channel = buffer.channel_count() > 1 ? 1 : 0;
    const bool stereo = output_channel_count_ >= 2;

    ChunkedLpcmBuffer::Reader reader(buffer);
    auto interpolate = [&](std::uint16_t channel, std::size_t a, std::size_t b, double fraction) {
        const double s0 = reader.get(channel, a);
        if (a == b)
            return static_cast<float>(s0);
        const double s1 = reader.get(channel, b);
        return static_cast<float>(s0 + (s1 - s0) * fraction);
    };
    for (std::size_t i = delay; i < out.size(); ++i) {
        const double v = static_cast<double>(i - delay) * ratio + origin;
        const double fa = std::floor(v);
        const double fb = std::ceil(v);
        const std::size_t a = saturating_frames(fa);
        const std::size_t b = saturating_frames(fb);
        const double fraction = (v - fa) / (fb - fa);
        out[i].l = interpolate(0, a, b, fraction);
        if (stereo)
            out[i].r = interpolate(right_channel, a, b, fraction);
    }
}

}  // namespace tolvik
