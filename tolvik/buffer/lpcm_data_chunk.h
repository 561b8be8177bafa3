/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "buffer/decimated_samples_mip_map.h"
#include "buffer/sample_format.h"

namespace tolvik {

inline constexpr std::size_t kChunkFrames = 16384;

// Maps the pages of an array about to be written in one call: a buffer of an
// hour's audio is hundreds of megabytes, and taking a page fault for each of its
// 4 KB pages costs as much as decoding the file on some virtual machines.
void map_pages_of(void* data, std::size_t bytes) noexcept;

// A zeroed channel array of `frames` samples, its pages mapped before it is written.
template <typename Sample>
std::vector<Sample> make_silent_samples(std::size_t frames = kChunkFrames) {
    std::vector<Sample> channel;
    channel.reserve(frames);
    map_pages_of(channel.data(), frames * sizeof(Sample));
    channel.resize(frames, Sample{});
    return channel;
}
inline std::vector<float> make_silent_channel(std::size_t frames = kChunkFrames) {
    return make_silent_samples<float>(frames);
}

// One block of de-interleaved samples (every channel as long as the first) with
// the waveform summary of its first channel. The samples are held in one format
// for the whole chunk, 32-bit float or the 16 or packed 24-bit integers of the
// file they came from, and read as floats.
class LpcmDataChunk {
public:
    // Builds the summary of channel 0. An empty channel list becomes one silent channel.
    explicit LpcmDataChunk(std::vector<std::vector<float>> channels);
    explicit LpcmDataChunk(std::vector<std::vector<std::int16_t>> channels);
    explicit LpcmDataChunk(std::vector<std::vector<Packed24>> channels);

    SampleFormat format() const noexcept { return format_; }
    std::uint16_t channel_count() const noexcept { return channel_count_; }
    std::size_t size() const noexcept { return frames_; }
    // Bytes of samples and summary this chunk keeps on the heap.
    std::size_t held_bytes() const noexcept;

    // Out-of-range reads give silence.
    float get(std::uint16_t channel, std::size_t frame) const noexcept {
        if (channel >= channel_count_ || frame >= frames_)
            return 0.0f;
        switch (format_) {
            case SampleFormat::Int16:
                return int16_to_float(int16_[channel][frame]);
            case SampleFormat::Int24:
                return sample_to_float(int24_[channel][frame]);
            case SampleFormat::Float32:
                break;
        }
        return floats_[channel][frame];
    }
    // Frames [first, first + out.size()) of one channel as floats; what lies
    // beyond the channel's end reads as silence.
    void read(std::uint16_t channel, std::size_t first, std::span<float> out) const noexcept;

    // The samples of a float chunk; only for chunks of SampleFormat::Float32.
    const std::vector<float>& channel(std::uint16_t index) const noexcept { return floats_[index]; }
    std::vector<float>& channel_mut(std::uint16_t index) noexcept { return floats_[index]; }
    // Every channel converted to floats (a float chunk's are copied).
    std::vector<std::vector<float>> float_channels() const;

    const DecimatedSamplesMipMap& left_channel_decimated_samples() const noexcept {
        return mip_map_;
    }
    void generate_decimated_data();

private:
    template <typename Sample>
    static void limit_channels(std::vector<std::vector<Sample>>& channels);

    SampleFormat format_;
    std::uint16_t channel_count_ = 0;
    std::size_t frames_ = 0;
    // Only the vector of format_ holds channels.
    std::vector<std::vector<float>> floats_;
    std::vector<std::vector<std::int16_t>> int16_;
    std::vector<std::vector<Packed24>> int24_;
    DecimatedSamplesMipMap mip_map_;
};

}  // namespace tolvik
