// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/chunked_lpcm_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

namespace {

// Ceiling division: 2 * kChunkFrames + 1 frames need 3 cells, and 0 frames need none.
std::size_t cells_for(std::size_t frames) {
    return frames / kChunkFrames + (frames % kChunkFrames != 0 ? 1 : 0);
}

}  // namespace

ChunkedLpcmBuffer::ChunkedLpcmBuffer(Collector& collector, AudioBufferId id,
                                     std::uint16_t channel_count, std::uint32_t sample_rate,
                                     std::size_t len)
    : collector_(collector),
      id_(std::move(id)),
      len_(len),
      chunks_(cells_for(len)),
      sample_rate_(sample_rate),
      channel_count_(channel_count) {}

Shared<ChunkedLpcmBuffer> ChunkedLpcmBuffer::new_from_recording(
    Collector& collector, const FinishedRecording& recording) {
    // The collector goes to make_shared_object and also becomes the buffer's own collector, which
    // later allocates the chunk copies.
    return make_shared_object<ChunkedLpcmBuffer>(
        collector, collector, AudioBufferId(recording.path), recording.channel_count,
        recording.sample_rate, recording.length);
}

float ChunkedLpcmBuffer::get_sample(std::uint16_t channel, std::size_t frame) const noexcept {
    if (frame >= len_)
        return 0.0f;
    const Shared<LpcmDataChunk> chunk = chunks_[frame / kChunkFrames].read();
    return chunk ? chunk->get(channel, frame % kChunkFrames) : 0.0f;
}

void ChunkedLpcmBuffer::get_region(std::uint16_t channel, std::size_t first,
                                   std::span<float> out) const noexcept {
    // One Reader serves the whole region, so each cell is read once per chunk rather than once per
    // sample. Frames whose number wraps past the largest size_t read as silence.
    Reader reader(*this);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = first + i < first ? 0.0f : reader.get(channel, first + i);
    }
}

std::size_t ChunkedLpcmBuffer::held_bytes() const noexcept {
    std::size_t bytes = 0;
    for (const SharedCell<LpcmDataChunk>& cell : chunks_) {
        if (const Shared<LpcmDataChunk> chunk = cell.read())
            bytes += chunk->held_bytes();
    }
    return bytes;
}

void ChunkedLpcmBuffer::set(std::size_t index, Shared<LpcmDataChunk> chunk) noexcept {
    if (index < chunks_.size())
        chunks_[index].set(std::move(chunk));
}

void ChunkedLpcmBuffer::drop(std::size_t index) noexcept {
    if (index < chunks_.size())
        chunks_[index].clear();
}

bool ChunkedLpcmBuffer::has_data(std::size_t index) const noexcept {
    return index < chunks_.size() && chunks_[index].has_value();
}

bool ChunkedLpcmBuffer::fully_loaded() const noexcept {
    for (std::size_t index = 0; index < chunks_.size(); ++index) {
        if (!chunks_[index].has_value())
            return false;
    }
    return true;
}

Shared<LpcmDataChunk> ChunkedLpcmBuffer::take_unshared(std::size_t index) {
    // exchange leaves the cell empty until the caller sets it back, so readers see silence in
    // between. The index is not checked; both callers keep it below chunks_.size().
    Shared<LpcmDataChunk> chunk = chunks_[index].exchange({});
    if (chunk && chunk.use_count() > 1) {
        // Somebody still reads the old chunk: change a copy instead.
        chunk = make_shared_object<LpcmDataChunk>(collector_, *chunk);
    }
    return chunk;
}

std::vector<std::size_t> ChunkedLpcmBuffer::fill_channel(std::uint16_t channel, std::size_t first,
                                                         std::span<const float> samples) {
    const std::size_t end = first + samples.size() < first ? std::numeric_limits<std::size_t>::max()
                                                           : first + samples.size();
    const std::size_t needed = cells_for(end);
    // The buffer only grows. A write inside the current length keeps len_, and the cells already
    // cover that length because they were sized from len_.
    if (len_ < end) {
        while (chunks_.size() < needed)
            chunks_.emplace_back();
        len_ = end;
    }
    std::vector<std::size_t> touched;
    for (std::size_t index = first / kChunkFrames; index < needed; ++index) {
        // Because each chunk is taken unshared, a reader still holding the old chunk keeps its
        // samples unchanged while this copy is written.
        Shared<LpcmDataChunk> chunk = take_unshared(index);
        // Samples written as floats are held as floats.
        if (chunk && chunk->format() != SampleFormat::Float32)
            chunk = make_shared_object<LpcmDataChunk>(collector_, chunk->float_channels());
        if (!chunk) {
            std::vector<std::vector<float>> channels;
            // A cell without data gets a silent chunk with at least one channel, even when
            // channel_count_ is 0.
            for (std::uint16_t c = 0; c < std::max<std::uint16_t>(1, channel_count_); ++c) {
                channels.push_back(make_silent_channel());
            }
            chunk = make_shared_object<LpcmDataChunk>(collector_, std::move(channels));
        }
        const std::size_t chunk_start = index * kChunkFrames;
        const std::size_t from = std::max(first, chunk_start);
        // Example: first = kChunkFrames - 10 with 30 samples writes 10 samples at offset
        // kChunkFrames - 10 of cell 0. It then writes samples 10..29 at offset 0 of cell 1.
        const std::size_t to = std::min(end, chunk_start + kChunkFrames);
        if (from < to && channel < chunk->channel_count()) {
            std::vector<float>& target = chunk->channel_mut(channel);
            // count is also bounded by the target channel's length, so a channel shorter than
            // kChunkFrames takes only what fits past the offset.
            const std::size_t count =
                std::min(to - from, target.size() - std::min(target.size(), from - chunk_start));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(from - first), count,
                        target.begin() + static_cast<std::ptrdiff_t>(from - chunk_start));
        }
        chunks_[index].set(std::move(chunk));
        // A cell is reported even when no sample landed in it, for example when the channel is
        // past the chunk's channels. The returned indexes name the cells whose summaries
        // generate_decimated_data rebuilds.
        touched.push_back(index);
    }
    return touched;
}

void ChunkedLpcmBuffer::generate_decimated_data(std::size_t index) {
    if (index >= chunks_.size())
        return;
    // Rebuilding on an unshared chunk leaves the summaries that current readers see untouched. The
    // cell is set back even when it was empty.
    Shared<LpcmDataChunk> chunk = take_unshared(index);
    if (chunk)
        chunk->generate_decimated_data();
    chunks_[index].set(std::move(chunk));
}

DecimatedSample ChunkedLpcmBuffer::get_min_max_for_region(std::size_t from,
                                                          std::size_t to) const noexcept {
    constexpr std::size_t kSmallest = DecimatedSamplesMipMap::kSmallestFactor;
    const std::size_t n =
        to - from;  // unsigned on purpose: a reversed range takes the summary path
    // Short ranges fold the raw samples of channel 0, and frames past the end take part as 0. An
    // empty range returns the fold's starting values.
    if (n < kSmallest) {
        float min = kFoldMinStart;
        float max = kFoldMaxStart;
        Reader reader(*this);
        for (std::size_t frame = from; frame < to; ++frame) {
            const float sample = reader.get(0, frame);
            fold_min_max(min, max, sample, sample);
        }
        return {min, max};
    }

    // The level just below the range size, so one point costs a few summary points.
    constexpr std::size_t kTop = std::size_t{1} << 63;
    // bit_ceil is capped so that it never has to round above 2^63.
    const std::size_t power = n > kTop ? kTop : std::bit_ceil(n);
    // b is half the range's power of two, kept between the smallest summary level and one chunk.
    // For example, n = 1000 rounds to 1024, so b = 512.
    const std::size_t b = std::clamp<std::size_t>(power / 2, kSmallest, kChunkFrames);
    // The range widens outward to whole points of b frames. With b = 512, from = 700 and to = 1700
    // become [512, 2048), which is three points, so the result may include frames just outside the
    // request.
    from = from / b * b;
    if (const std::size_t rest = to % b; rest != 0) {
        const std::size_t up = b - rest;
        to = to > std::numeric_limits<std::size_t>::max() - up
                 ? std::numeric_limits<std::size_t>::max()
                 : to + up;
    }

    const std::size_t first_cell = from / kChunkFrames;
    const std::size_t last_cell = std::min(chunks_.size(), cells_for(to));
    if (first_cell >= last_cell)
        return {0.0f, 0.0f};

    // Starting from 0 rather than the fold's start values means the result always includes 0. A
    // range with no loaded data gives (0, 0).
    float min = 0.0f;
    float max = 0.0f;
    for (std::size_t cell = first_cell; cell < last_cell; ++cell) {
        const Shared<LpcmDataChunk> chunk = chunks_[cell].read();
        if (!chunk)
            continue;
        const std::span<const DecimatedSample> level =
            chunk->left_channel_decimated_samples().level(b);
        // A chunk whose summaries lack level b adds nothing, for example a chunk too short for
        // that level.
        if (level.empty())
            continue;
        const std::size_t s = cell * kChunkFrames;
        const std::size_t e = s + kChunkFrames;
        // begin and end are point indexes within this cell's level, taken from the part of the
        // widened range that falls inside the cell.
        const std::size_t begin = (from > s ? from - s : 0) / b;
        const std::size_t end = std::min(level.size(), (std::min(to, e) - s) / b);
        for (std::size_t p = begin; p < end; ++p)
            fold_min_max(min, max, level[p].min, level[p].max);
    }
    return {min, max};
}

std::vector<DecimatedSample> ChunkedLpcmBuffer::get_decimated_data_for_region(
    double start_seconds, double end_seconds, double points_per_second) const {
    const std::size_t count =
        saturating_frames(std::ceil((end_seconds - start_seconds) * points_per_second));
    // Point i covers frames [floor(start + i * fpp), ceil(start + (i + 1) * fpp)). At 48000 Hz and
    // 100 points per second fpp is 480, so with start_seconds = 0.5 point 1 covers [24480, 24960).
    // With a fractional fpp, neighbouring points share the frame at their boundary.
    const double frames_per_point = static_cast<double>(sample_rate_) / points_per_second;
    const double start_frame = start_seconds * static_cast<double>(sample_rate_);
    std::vector<DecimatedSample> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * frames_per_point + start_frame;
        const std::size_t from = saturating_frames(std::floor(position));
        const std::size_t to = saturating_frames(std::ceil(position + frames_per_point));
        points.push_back(get_min_max_for_region(from, to));
    }
    return points;
}

}  // namespace tolvik
