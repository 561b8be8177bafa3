#pragma once

#include <atomic>
#include <cstdint>

#include "engine/shared.h"

namespace tolvik {

// An atomically replaceable slot holding an optional Shared<T>.
//
// Readers never block: they announce themselves on the reader counter, load the
// pointer, take a reference and leave. A writer exchanges the pointer and then
// waits until no reader is between "load" and "take a reference" before it drops
// the old reference, so the old object cannot vanish under a reader. Dropping goes
// through the collector, so the writer may be the audio thread.
template <class T>
class SharedCell {
public:
    SharedCell() noexcept = default;
    explicit SharedCell(Shared<T> initial) noexcept : node_(initial.detach()) {}
    SharedCell(const SharedCell&) = delete;
    SharedCell& operator=(const SharedCell&) = delete;
    ~SharedCell() {
        if (SharedBox<T>* box = node_.load(std::memory_order_acquire)) box->release();
    }

    Shared<T> read() const noexcept {
        readers_.fetch_add(1, std::memory_order_seq_cst);
        SharedBox<T>* box = node_.load(std::memory_order_seq_cst);
        if (box != nullptr) box->acquire();
        readers_.fetch_sub(1, std::memory_order_release);
        return Shared<T>::adopt(box);
    }

    bool has_value() const noexcept { return node_.load(std::memory_order_acquire) != nullptr; }

    // Installs `next` and returns what the cell held before.
    Shared<T> exchange(Shared<T> next) noexcept {
        SharedBox<T>* old = node_.exchange(next.detach(), std::memory_order_seq_cst);
        while (readers_.load(std::memory_order_seq_cst) != 0) {
        }
        return Shared<T>::adopt(old);
    }

    void set(Shared<T> next) noexcept { exchange(std::move(next)); }
    void clear() noexcept { exchange(Shared<T>{}); }

private:
    mutable std::atomic<std::uint32_t> readers_{0};
    std::atomic<SharedBox<T>*> node_{nullptr};
};

}  // namespace tolvik
