/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace tolvik {

// A file's bytes in memory, read and sought like a file: the fuzzers' way into
// the decoders. The bytes must outlive it.
struct MemorySource {
    std::span<const unsigned char> bytes;
    std::int64_t position = 0;

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(bytes.size()); }

    // The number of bytes copied; 0 at the end.
    std::int64_t read(void* out, std::int64_t count) noexcept {
        if (count <= 0 || position >= size())
            return 0;
        const std::int64_t n = std::min(count, size() - position);
        std::memcpy(out, bytes.data() + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }

    // The new position, or -1 (and no move) for one before the start.
    std::int64_t seek(std::int64_t offset, int whence) noexcept {
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = position;
        if (whence == SEEK_END)
            base = size();
        const std::int64_t target = base + offset;
        if (target < 0)
            return -1;
        position = target;
        return target;
    }
};

}  // namespace tolvik
