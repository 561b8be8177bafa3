/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/shared.h"

namespace tolvik {

// An atomically replaceable slot holding an optional Shared<T>.
//
// Readers never block: they announce themselves on the reader counter, load the
// pointer, take a reference and leave. A writer must not drop the reference it
// replaced while a reader may still be between "load" and "take a reference".
// Two kinds of writer:
// - `exchange`/`set`/`clear` (control thread) wait for such readers to leave;
// - `set_without_waiting` (the audio thread, which must never wait on another
//   thread) parks the replaced reference and drops it later, at the first moment no
//   reader is inside; until then it accepts no further value.
// Dropping goes through the collector, so either writer may run on the audio thread.
template <class T>
class SharedCell {
public:
    // A reader between announcing itself and leaving; `read` is one such scope.
    class ReaderScope {
    public:
        explicit ReaderScope(const SharedCell& cell) noexcept : cell_(cell) {
            cell_.readers_.fetch_add(1, std::memory_order_seq_cst);
        }
        ~ReaderScope() { cell_.readers_.fetch_sub(1, std::memory_order_release); }
        ReaderScope(const ReaderScope&) = delete;
        ReaderScope& operator=(const ReaderScope&) = delete;

    private:
        const SharedCell& cell_;
    };

    SharedCell() noexcept = default;
    explicit SharedCell(Shared<T> initial) noexcept : node_(initial.detach()) {}
    SharedCell(const SharedCell&) = delete;
    SharedCell& operator=(const SharedCell&) = delete;
    ~SharedCell() {
        if (SharedBox<T>* box = node_.load(std::memory_order_acquire))
            box->release();
        if (parked_ != nullptr)
            parked_->release();
    }

    Shared<T> read() const noexcept {
        const ReaderScope scope(*this);
        SharedBox<T>* box = node_.load(std::memory_order_seq_cst);
        if (box != nullptr)
            box->acquire();
        return Shared<T>::adopt(box);
    }

    bool has_value() const noexcept { return node_.load(std::memory_order_acquire) != nullptr; }

    // Installs `next` and returns what the cell held before, once no reader can
    // still be taking a reference to it.
    Shared<T> exchange(Shared<T> next) noexcept {
        SharedBox<T>* old = node_.exchange(next.detach(), std::memory_order_seq_cst);
        while (readers_.load(std::memory_order_seq_cst) != 0) {
        }
        return Shared<T>::adopt(old);
    }

    void set(Shared<T> next) noexcept { exchange(std::move(next)); }
    void clear() noexcept { exchange(Shared<T>{}); }

    // The single non-waiting writer. True when a new value may be set now: the value
    // replaced last time has been dropped. Drops it first if no reader is inside.
    bool ready_to_set_without_waiting() noexcept {
        if (parked_ != nullptr && readers_.load(std::memory_order_seq_cst) == 0) {
            // A reader that came in after the exchange loads the new value, so an
            // empty reader count at any moment since then is enough.
            parked_->release();
            parked_ = nullptr;
        }
        return parked_ == nullptr;
    }
    // Precondition: `ready_to_set_without_waiting()` answered true.
    void set_without_waiting(Shared<T> next) noexcept {
        parked_ = node_.exchange(next.detach(), std::memory_order_seq_cst);
        ready_to_set_without_waiting();
    }

private:
    mutable std::atomic<std::uint32_t> readers_{0};
    std::atomic<SharedBox<T>*> node_{nullptr};
    SharedBox<T>* parked_ = nullptr;  // owned by the non-waiting writer
};

}  // namespace tolvik
