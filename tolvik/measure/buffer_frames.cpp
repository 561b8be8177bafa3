// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/buffer_frames.h"

#include <algorithm>

namespace tolvik {

// Each pass copies up to the end of one chunk. Two frames before a chunk's end with five asked
// for, it reads 2 from that chunk and then 3 from the next.
void read_frames(const ChunkedLpcmBuffer& buffer, std::uint16_t channel, std::size_t from,
                 std::span<float> out, bool& complete) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t frame = from + done;
        const std::size_t cell = frame / kChunkFrames;
        const std::size_t offset = frame % kChunkFrames;
        const std::size_t n = std::min(out.size() - done, kChunkFrames - offset);
        const Shared<LpcmDataChunk> chunk = buffer.chunk(cell);
        if (!chunk) {
            // `complete` is only ever cleared here, never set, so the caller sets it to true
            // first.
            complete = false;
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), n, 0.0f);
        } else {
            // A channel past the chunk's last one reads the last one, so a mono chunk gives the
            // same data for both channels.
            chunk->read(std::min<std::uint16_t>(
                            channel, static_cast<std::uint16_t>(chunk->channel_count() - 1)),
                        offset, out.subspan(done, n));
        }
        done += n;
    }
}

}  // namespace tolvik
