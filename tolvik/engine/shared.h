/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/collector.h"

namespace tolvik {

// The allocation behind a Shared<T>: reference count, the collector that takes the
// object when the count reaches zero, and the value.
template <class T>
class SharedBox final : public Retirable {
public:
    template <class... Args>
    explicit SharedBox(Collector& collector, Args&&... args)
        : collector_(collector), value_(std::forward<Args>(args)...) {}

    T& value() noexcept { return value_; }

    void acquire() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            collector_.retire(this);
        }
    }
    std::uint32_t use_count() const noexcept { return refs_.load(std::memory_order_acquire); }
    Collector& collector() const noexcept { return collector_; }

private:
    std::atomic<std::uint32_t> refs_{1};
    Collector& collector_;
    T value_;
};

// A reference-counted shared reference whose last release never frees: the object
// goes to its collector and is destroyed later on the control thread. Copying and
// dropping are safe on the audio thread.
template <class T>
class Shared {
public:
    Shared() noexcept = default;
    Shared(const Shared& other) noexcept : box_(other.box_) {
        if (box_ != nullptr)
            box_->acquire();
    }
    Shared(Shared&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    Shared& operator=(const Shared& other) noexcept {
        if (this != &other) {
            if (other.box_ != nullptr)
                other.box_->acquire();
            reset();
            box_ = other.box_;
        }
        return *this;
    }
    Shared& operator=(Shared&& other) noexcept {
        if (this != &other) {
            reset();
            box_ = std::exchange(other.box_, nullptr);
        }
        return *this;
    }
    ~Shared() { reset(); }

    void reset() noexcept {
        if (SharedBox<T>* box = std::exchange(box_, nullptr))
            box->release();
    }

    T* get() const noexcept { return box_ != nullptr ? &box_->value() : nullptr; }
    T& operator*() const noexcept { return box_->value(); }
    T* operator->() const noexcept { return &box_->value(); }
    explicit operator bool() const noexcept { return box_ != nullptr; }
    std::uint32_t use_count() const noexcept { return box_ != nullptr ? box_->use_count() : 0; }
    bool same_object(const Shared& other) const noexcept { return box_ == other.box_; }

    // Takes over one reference already counted in `box`.
    static Shared adopt(SharedBox<T>* box) noexcept {
        Shared result;
        result.box_ = box;
        return result;
    }
    // Gives up this reference without releasing it.
    SharedBox<T>* detach() noexcept { return std::exchange(box_, nullptr); }

private:
    SharedBox<T>* box_ = nullptr;
};

template <class T, class... Args>
Shared<T> make_shared_object(Collector& collector, Args&&... args) {
    return Shared<T>::adopt(new SharedBox<T>(collector, std::forward<Args>(args)...));
}

}  // namespace tolvik
