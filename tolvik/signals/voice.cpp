// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/voice.h"

#include "buffer/saturating.h"

namespace tolvik {

void Voice::process(const SourceSlot& slot, const Resampler& resampler,
                    std::span<AudioFrame> out) const noexcept {
    if (!slot.buffer) {
        for (AudioFrame& frame : out)
            frame = {};
        return;
    }
    const ChunkedLpcmBuffer& buffer = *slot.buffer;
    if (buffer.sample_rate() != sample_rate_) {
        resampler.process(slot, out);
        return;
    }
    const auto rate = static_cast<double>(sample_rate_);
    const std::size_t first = saturating_round(slot.buffer_position * rate);
    const std::size_t delay = saturating_round(slot.start_delay * rate);
    const std::uint16_t right_channel = buffer.channel_count() > 1 ? 1 : 0;
    ChunkedLpcmBuffer::Reader reader(buffer);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < delay) {
            out[i] = {};
            continue;
        }
        const std::size_t frame = first + (i - delay);
        out[i] = {reader.get(0, frame), reader.get(right_channel, frame)};
    }
}

}  // namespace tolvik
