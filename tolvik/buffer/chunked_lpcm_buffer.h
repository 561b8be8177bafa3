/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#include "buffer/audio_buffer_id.h"
#include "buffer/audio_frame.h"
#include "buffer/lpcm_data_chunk.h"
#include "engine/shared_cell.h"

namespace tolvik {

// What a finished recording leaves behind for its buffer.
struct FinishedRecording {
    std::string path;
    std::size_t length = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t channel_count = 0;
};

// Audio of one file, recording or the master output: de-interleaved samples in
// cells of kChunkFrames frames, each chunk in its own sample format and read as floats. Cells fill
// (or change) while other threads read: readers take a chunk through the cell protocol and never
// block, and replaced chunks are freed by the collector on the control thread.
class ChunkedLpcmBuffer {
public:
    ChunkedLpcmBuffer(Collector& collector, AudioBufferId id, std::uint16_t channel_count,
                      std::uint32_t sample_rate, std::size_t len);
    static Shared<ChunkedLpcmBuffer> new_from_recording(Collector& collector,
                                                        const FinishedRecording& recording);

    const AudioBufferId& id() const noexcept { return id_; }
    std::size_t len() const noexcept { return len_; }
    std::uint32_t sample_rate() const noexcept { return sample_rate_; }
    std::uint16_t channel_count() const noexcept { return channel_count_; }
    std::size_t number_of_chunks() const noexcept { return chunks_.size(); }
    double duration_in_seconds() const noexcept {
        return sample_rate_ == 0 ? 0.0
                                 : static_cast<double>(len_) / static_cast<double>(sample_rate_);
    }

    // Bytes of samples and summaries held by the chunks with data; any thread.
    std::size_t held_bytes() const noexcept;

    // Silence beyond the end, in cells without data and in missing channels.
    float get_sample(std::uint16_t channel, std::size_t frame) const noexcept;
    void get_region(std::uint16_t channel, std::size_t first, std::span<float> out) const noexcept;

    // Control thread. An index beyond the cells is ignored.
    void set(std::size_t index, Shared<LpcmDataChunk> chunk) noexcept;
    void drop(std::size_t index) noexcept;
    bool has_data(std::size_t index) const noexcept;
    // Whether every cell has its data; any thread.
    bool fully_loaded() const noexcept;
    // The chunk in a cell (empty while it has no data, or beyond the cells); any thread.
    Shared<LpcmDataChunk> chunk(std::size_t index) const noexcept {
        return index < chunks_.size() ? chunks_[index].read() : Shared<LpcmDataChunk>{};
    }

    // Writes samples into one channel, growing the buffer as needed, and returns the
    // touched cell indexes in ascending order. Only for buffers that no other thread
    // reads (the master output cache); a chunk still held elsewhere is copied first.
    std::vector<std::size_t> fill_channel(std::uint16_t channel, std::size_t first,
                                          std::span<const float> samples);
    void generate_decimated_data(std::size_t index);

    // (min, max) of channel 0 over [from, to).
    DecimatedSample get_min_max_for_region(std::size_t from, std::size_t to) const noexcept;
    std::vector<DecimatedSample> get_decimated_data_for_region(double start_seconds,
                                                               double end_seconds,
                                                               double points_per_second) const;

    // Sequential reading for the audio thread: keeps the current chunk pinned, so a
    // run of samples costs one cell access per chunk instead of one per sample.
    class Reader {
    public:
        explicit Reader(const ChunkedLpcmBuffer& buffer) noexcept : buffer_(buffer) {}
        float get(std::uint16_t channel, std::size_t frame) noexcept {
            if (frame >= buffer_.len_)
                return 0.0f;
            const std::size_t cell = frame / kChunkFrames;
            if (cell != cell_) {
                chunk_ = buffer_.chunks_[cell].read();
                cell_ = cell;
            }
            return chunk_ ? chunk_->get(channel, frame % kChunkFrames) : 0.0f;
        }
        // Frames [first, first + out.size()) of one channel, converted a chunk's run
        // at a time: far cheaper than get() per sample for integer chunks. Silence
        // where get() gives silence (and past the largest frame number).
        void read(std::uint16_t channel, std::size_t first, std::span<float> out) noexcept {
            std::size_t done = 0;
            while (done < out.size()) {
                const std::size_t frame = first + done;
                if (frame < first || frame >= buffer_.len_)
                    break;
                const std::size_t cell = frame / kChunkFrames;
                const std::size_t offset = frame % kChunkFrames;
                const std::size_t n =
                    std::min({out.size() - done, kChunkFrames - offset, buffer_.len_ - frame});
                if (cell != cell_) {
                    chunk_ = buffer_.chunks_[cell].read();
                    cell_ = cell;
                }
                const std::span<float> piece = out.subspan(done, n);
                if (chunk_)
                    chunk_->read(channel, offset, piece);
                else
                    std::fill(piece.begin(), piece.end(), 0.0f);
                done += n;
            }
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0.0f);
        }

    private:
        const ChunkedLpcmBuffer& buffer_;
        std::size_t cell_ = std::numeric_limits<std::size_t>::max();
        Shared<LpcmDataChunk> chunk_;
    };

private:
    Shared<LpcmDataChunk> take_unshared(std::size_t index);

    Collector& collector_;
    AudioBufferId id_;
    std::size_t len_;
    std::deque<SharedCell<LpcmDataChunk>> chunks_;
    std::uint32_t sample_rate_;
    std::uint16_t channel_count_;
};

}  // namespace tolvik
