// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/resampler.h"

#include <algorithm>
#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

// Each output frame is interpolated linearly between the two source frames around its position, (i
// - delay) * ratio + origin. For example, a 44100 Hz buffer at a 48000 Hz engine gives ratio
// 0.91875, so output frame delay + 2 reads 1.8375 frames past origin. Frames before the delay stay
// zero.
void Resampler::process(const SourceSlot& slot, std::span<AudioFrame> out) const noexcept {
    for (AudioFrame& frame : out)
        frame = {};
    if (output_channel_count_ == 0 || !slot.buffer)
        return;
    const ChunkedLpcmBuffer& buffer = *slot.buffer;
    const auto engine_rate = static_cast<double>(engine_sample_rate_);
    // The start delay times the engine rate gives the silent output frames, for example 0.01 at
    // 48000 gives 480.
    const std::size_t delay = saturating_round(slot.start_delay * engine_rate);
    const double ratio = static_cast<double>(buffer.sample_rate()) / engine_rate;
    const double origin = slot.buffer_position * static_cast<double>(buffer.sample_rate());
    // A one-channel buffer feeds its only channel to both sides.
    const std::uint16_t right_channel = buffer.channel_count() > 1 ? 1 : 0;
    const bool stereo = output_channel_count_ >= 2;

    ChunkedLpcmBuffer::Reader reader(buffer);
    // The source frames of a run of output frames are read in one go (a chunk of
    // integers converts a run far faster than sample by sample); a run is as long
    // as its source frames fit the scratch arrays.
    constexpr std::size_t kSource = 1024;
    constexpr std::size_t kRun = 256;
    float left[kSource];
    float right[kSource];
    // A run's source span, about run * ratio + 2 frames, must fit kSource. A ratio of 4 gives 1022
    // / 4 = 255 frames, and a ratio of 0.5 gives 2044, held to 256. A ratio that is not positive
    // or not finite uses 256.
    const std::size_t run =
        ratio > 0.0 && std::isfinite(ratio)
            ? std::clamp<std::size_t>(saturating_frames(static_cast<double>(kSource - 2) / ratio),
                                      1, kRun)
            : kRun;
    const auto position = [&](std::size_t i) {
        return static_cast<double>(i - delay) * ratio + origin;
    };
    for (std::size_t i0 = delay; i0 < out.size(); i0 += run) {
        const std::size_t n = std::min(run, out.size() - i0);
        const std::size_t from = saturating_frames(std::floor(position(i0)));
        const std::size_t to = saturating_frames(std::ceil(position(i0 + n - 1)));
        // When the span does not fit, samples are read one at a time through the reader.
        const bool in_scratch = to >= from && to - from < kSource;
        if (in_scratch) {
            reader.read(0, from, std::span<float>(left, to - from + 1));
            if (stereo)
                reader.read(right_channel, from, std::span<float>(right, to - from + 1));
        }
        auto interpolate = [&](const float* scratch, std::uint16_t channel, std::size_t a,
                               std::size_t b, double fraction) {
            const double s0 = in_scratch ? scratch[a - from] : reader.get(channel, a);
            // On a whole-number position both neighbours are the same frame, and the fraction
            // would divide zero by zero, so the sample is returned as it is.
            if (a == b)
                return static_cast<float>(s0);
            const double s1 = in_scratch ? scratch[b - from] : reader.get(channel, b);
            return static_cast<float>(s0 + (s1 - s0) * fraction);
        };
        for (std::size_t i = i0; i < i0 + n; ++i) {
            const double v = position(i);
            const double fa = std::floor(v);
            const double fb = std::ceil(v);
            const std::size_t a = saturating_frames(fa);
            const std::size_t b = saturating_frames(fb);
            const double fraction = (v - fa) / (fb - fa);
            out[i].l = interpolate(left, 0, a, b, fraction);
            if (stereo)
                out[i].r = interpolate(right, right_channel, a, b, fraction);
        }
    }
}

}  // namespace tolvik
