/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace tolvik {

// Fixed-capacity single-producer single-consumer ring. All storage is allocated
// by the constructor; push and pop only move elements, so with element types that
// do not allocate they are safe on the audio thread. A popped slot is left in its
// moved-from state (an empty Shared<T>, for instance).
template <class T>
class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : slots_(capacity + 1) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const noexcept { return slots_.size() - 1; }

    // Producer side. On failure (ring full) `value` is left untouched.
    bool push(T&& value) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = advance(tail);
        if (next == head_.load(std::memory_order_acquire))
            return false;
        slots_[tail] = std::move(value);
        tail_.store(next, std::memory_order_release);
        return true;
    }
    bool push(const T& value) noexcept {
        T copy = value;
        return push(std::move(copy));
    }

    // Producer side: copies all of `values` when they fit, else nothing.
    bool push_all(const T* values, std::size_t count) noexcept {
        if (count > write_available())
            return false;
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i) {
            slots_[tail] = values[i];
            tail = advance(tail);
        }
        tail_.store(tail, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool pop(T& out) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        out = std::move(slots_[head]);
        slots_[head] = T{};
        head_.store(advance(head), std::memory_order_release);
        return true;
    }

    // Consumer side: copies `count` elements out when that many are there, else nothing.
    bool pop_all(T* out, std::size_t count) noexcept {
        if (count > read_available())
            return false;
        std::size_t head = head_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = slots_[head];
            head = advance(head);
        }
        head_.store(head, std::memory_order_release);
        return true;
    }

    // Consumer side: how many elements can be popped now.
    std::size_t read_available() const noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return tail >= head ? tail - head : tail + slots_.size() - head;
    }
    // Producer side: how many elements can be pushed now.
    std::size_t write_available() const noexcept {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t used = tail >= head ? tail - head : tail + slots_.size() - head;
        return capacity() - used;
    }

private:
    std::size_t advance(std::size_t index) const noexcept {
        return index + 1 == slots_.size() ? 0 : index + 1;
    }

    std::vector<T> slots_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace tolvik
