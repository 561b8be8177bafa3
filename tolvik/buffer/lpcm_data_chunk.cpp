// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/lpcm_data_chunk.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <type_traits>

// Linux 5.14 and later; older kernels refuse it and the pages fault in as written.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace tolvik {

namespace {

// The caller makes in at least as long as out, and out's size sets how many samples are converted.
template <typename Sample>
void convert(std::span<const Sample> in, std::span<float> out) noexcept {
    if constexpr (std::is_same_v<Sample, float>) {
        std::copy(in.begin(), in.end(), out.begin());
    } else {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = sample_to_float(in[i]);
    }
}

template <typename Sample>
void read_channel(const std::vector<Sample>& samples, std::size_t first,
                  std::span<float> out) noexcept {
    // Only the samples that exist past first are converted, and the rest of out becomes silence.
    // With 100 samples, first = 90 and 16 outputs, 10 values are converted and 6 are zeros.
    const std::size_t available = first < samples.size() ? samples.size() - first : 0;
    const std::size_t n = std::min(out.size(), available);
    convert<Sample>(std::span<const Sample>(samples).subspan(first, n), out.first(n));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
}

template <typename Sample>
std::size_t heap_bytes_of(const std::vector<std::vector<Sample>>& channels) noexcept {
    // Capacity, not size, is counted for both the channel list and each channel.
    std::size_t bytes = channels.capacity() * sizeof(std::vector<Sample>);
    for (const std::vector<Sample>& channel : channels)
        bytes += channel.capacity() * sizeof(Sample);
    return bytes;
}

}  // namespace

void map_pages_of(void* data, std::size_t bytes) noexcept {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // begin rounds up and end rounds down to page boundaries, which relies on a power-of-two page
    // size. With 4096-byte pages, data at 0x1010 spanning 0x3000 bytes gives [0x2000, 0x4000),
    // which is two pages.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    // Only whole pages inside the array; a failure just leaves the faults to the writes.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

template <typename Sample>
void LpcmDataChunk::limit_channels(std::vector<std::vector<Sample>>& channels) {
    // An empty channel list gets one silent channel, so the constructors' front() calls and
    // generate_decimated_data always have a channel 0.
    if (channels.empty())
        channels.push_back(make_silent_samples<Sample>());
    // More than 65535 channels are cut off, so the count fits in channel_count_.
    if (channels.size() > std::numeric_limits<std::uint16_t>::max())
        channels.resize(std::numeric_limits<std::uint16_t>::max());
}

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<float>> channels)
    : format_(SampleFormat::Float32), floats_(std::move(channels)) {
    limit_channels(floats_);
    channel_count_ = static_cast<std::uint16_t>(floats_.size());
    // The frame count comes from channel 0. Other channels may be shorter or longer, and read()
    // pads short ones with silence.
    frames_ = floats_.front().size();
    // Summaries are built here at construction, from channel 0 only.
    generate_decimated_data();
}

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<std::int16_t>> channels)
    : format_(SampleFormat::Int16), int16_(std::move(channels)) {
    limit_channels(int16_);
    channel_count_ = static_cast<std::uint16_t>(int16_.size());
    frames_ = int16_.front().size();
    generate_decimated_data();
}

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<Packed24>> channels)
    : format_(SampleFormat::Int24), int24_(std::move(channels)) {
    limit_channels(int24_);
    channel_count_ = static_cast<std::uint16_t>(int24_.size());
    frames_ = int24_.front().size();
    generate_decimated_data();
}

std::size_t LpcmDataChunk::held_bytes() const noexcept {
    return heap_bytes_of(floats_) + heap_bytes_of(int16_) + heap_bytes_of(int24_) +
           mip_map_.held_bytes();
}

void LpcmDataChunk::read(std::uint16_t channel, std::size_t first,
                         std::span<float> out) const noexcept {
    // A channel past the chunk's channels reads as silence, whatever the format.
    if (channel >= channel_count_) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    switch (format_) {
        case SampleFormat::Int16:
            read_channel(int16_[channel], first, out);
            return;
        case SampleFormat::Int24:
            read_channel(int24_[channel], first, out);
            return;
        case SampleFormat::Float32:
            read_channel(floats_[channel], first, out);
            return;
    }
}

std::vector<std::vector<float>> LpcmDataChunk::float_channels() const {
    // Float chunks return a copy of their channels. Other formats are converted channel by channel
    // through read(), each to the length of its new vector, so a short channel is padded with
    // silence.
    if (format_ == SampleFormat::Float32)
        return floats_;
    std::vector<std::vector<float>> channels;
    channels.reserve(channel_count_);
    for (std::uint16_t c = 0; c < channel_count_; ++c) {
        std::vector<float>& target = channels.emplace_back(make_silent_channel(frames_));
        read(c, 0, target);
    }
    return channels;
}

void LpcmDataChunk::generate_decimated_data() {
    switch (format_) {
        case SampleFormat::Int16:
            // Only channel 0 is summarized, and the old map is replaced whole.
            mip_map_ = DecimatedSamplesMipMap(int16_.front());
            return;
        case SampleFormat::Int24:
            mip_map_ = DecimatedSamplesMipMap(int24_.front());
            return;
        case SampleFormat::Float32:
            mip_map_ = DecimatedSamplesMipMap(floats_.front());
            return;
    }
}

}  // namespace tolvik
