/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>

namespace tolvik {

// Base of every object whose last release may happen on the audio thread. The
// link field lets the collector queue it without allocating.
class Retirable {
public:
    Retirable() = default;
    Retirable(const Retirable&) = delete;
    Retirable& operator=(const Retirable&) = delete;
    virtual ~Retirable() = default;

private:
    friend class Collector;
    Retirable* next_retired_ = nullptr;
};

// Deferred reclamation: any thread may retire an object (a lock-free push onto an
// intrusive stack); only the control thread frees them, when it calls
// free_retired(). Retiring never allocates, so the audio thread can drop the last
// reference to anything.
class Collector {
public:
    Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;
    // Frees whatever is still queued.
    ~Collector();

    void retire(Retirable* object) noexcept;

    // Frees every queued object, including those retired by the destructors it
    // runs. Returns how many objects were freed.
    std::size_t free_retired() noexcept;

    bool has_retired() const noexcept { return head_.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<Retirable*> head_{nullptr};
};

}  // namespace tolvik
