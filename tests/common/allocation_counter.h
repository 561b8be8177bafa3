/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>

namespace morvane::test {

// Counts every malloc/calloc/realloc/free, the aligned allocations and every
// operator new/delete made by the calling thread while a ScopedAllocationCount
// is alive on it.
class ScopedAllocationCount {
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();
    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

    static std::size_t allocations();
    static std::size_t frees();
    static void reset();
};

}  // namespace morvane::test
