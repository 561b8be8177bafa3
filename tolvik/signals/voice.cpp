// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/voice.h"

#include <algorithm>

#include "buffer/saturating.h"

namespace tolvik {

void Voice::process(const SourceSlot& slot, const Resampler& resampler,
                    std::span<AudioFrame> out) const noexcept {
    // A slot without a buffer plays silence for the whole block.
    if (!slot.buffer) {
        for (AudioFrame& frame : out)
            frame = {};
        return;
    }
    const ChunkedLpcmBuffer& buffer = *slot.buffer;
    // A buffer at another rate is handed entirely to the resampler; the code below assumes equal
    // rates.
    if (buffer.sample_rate() != sample_rate_) {
        resampler.process(slot, out);
        return;
    }
    const auto rate = static_cast<double>(sample_rate_);
    // Seconds become frames at the shared rate: for example, 0.5 s at 48000 Hz is frame 24000.
    const std::size_t first = saturating_round(slot.buffer_position * rate);
    const std::size_t delay = saturating_round(slot.start_delay * rate);
    const std::uint16_t right_channel = buffer.channel_count() > 1 ? 1 : 0;
    // The first `delay` frames stay silent, capped at the block length; when the clip starts after
    // this block, the read loop does not run.
    const std::size_t silent = std::min(delay, out.size());
    for (std::size_t i = 0; i < silent; ++i)
        out[i] = {};
    // Read in runs: a chunk of integers converts a run far faster than sample by sample.
    constexpr std::size_t kRun = 256;
    float left[kRun];
    float right[kRun];
    ChunkedLpcmBuffer::Reader reader(buffer);
    for (std::size_t i = silent; i < out.size(); i += kRun) {
        const std::size_t n = std::min(kRun, out.size() - i);
        // Output frame i reads buffer frame first + (i - delay): with delay 10 and first 24000,
        // out[10] reads frame 24000.
        const std::size_t frame = first + (i - delay);
        reader.read(0, frame, std::span<float>(left, n));
        if (right_channel != 0)
            reader.read(right_channel, frame, std::span<float>(right, n));
        // A mono buffer feeds channel 0 to both sides.
        const float* r = right_channel != 0 ? right : left;
        for (std::size_t k = 0; k < n; ++k)
            out[i + k] = {left[k], r[k]};
    }
}

}  // namespace tolvik
