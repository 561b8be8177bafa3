// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/lpcm_data_chunk.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Linux 5.14 and later; older kernels refuse it and the pages fault in as written.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace tolvik {

namespace {

void map_pages_of(void* data, std::size_t bytes) noexcept {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    // Only whole pages inside the array; a failure just leaves the faults to the writes.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

std::vector<float> make_silent_channel(std::size_t frames) {
    std::vector<float> channel;
    channel.reserve(frames);
    map_pages_of(channel.data(), frames * sizeof(float));
    channel.resize(frames, 0.0f);
    return channel;
}

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<float>> channels)
    : channels_(std::move(channels)) {
    if (channels_.empty())
        channels_.push_back(make_silent_channel());
    if (channels_.size() > UINT16_MAX)
        channels_.resize(UINT16_MAX);
    generate_decimated_data();
}

}  // namespace tolvik
