/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// An unbounded channel between threads: any number of senders, one receiver.
// Senders are copied freely; the channel closes when the last one is gone, and a
// worker that owns the receiving end then takes what is left and ends. Once the
// receiver is gone, sending fails and whatever was still queued is dropped.
// It locks and allocates: never for the audio thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace morvane {

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel();

namespace channel_detail {

template <class T>
struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> items;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
public:
    // Belongs to no channel: sending fails.
    Sender() noexcept = default;
    Sender(const Sender& other) : Sender(other.state_) {}
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { release(); }

    // False, dropping the value, once the receiver is gone.
    bool send(T value) const {
        if (!state_)
            return false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive)
                return false;
            state_->items.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return true;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();

    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {
        if (!state_)
            return;
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }

    void release() noexcept {
        if (!state_)
            return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        // A receiver waiting for the next value learns that none will come.
        if (last)
            state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
public:
    // Belongs to no channel: closed and empty.
    Receiver() noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { release(); }

    // Waits for the next value; nothing once the channel is closed and empty.
    std::optional<T> receive() const {
        if (!state_)
            return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return has_news_locked(); });
        return take_locked();
    }

    // Waits at most `timeout`; nothing when it passes first, or once the channel
    // is closed and empty.
    template <class Rep, class Period>
    std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout) const {
        if (!state_)
            return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, timeout, [&] { return has_news_locked(); });
        return take_locked();
    }

    // The next value if one is waiting; never waits.
    std::optional<T> try_receive() const {
        if (!state_)
            return std::nullopt;
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Every sender is gone and nothing is left to take: no value will ever come.
    bool is_closed() const {
        if (!state_)
            return true;
        std::lock_guard lock(state_->mutex);
        return state_->items.empty() && state_->senders == 0;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();

    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) noexcept
        : state_(std::move(state)) {}

    bool has_news_locked() const { return !state_->items.empty() || state_->senders == 0; }

    std::optional<T> take_locked() const {
        if (state_->items.empty())
            return std::nullopt;
        std::optional<T> value(std::move(state_->items.front()));
        state_->items.pop_front();
        return value;
    }

    void release() noexcept {
        if (!state_)
            return;
        // What nobody will take is destroyed here, once the lock is given up: a
        // value's destructor may take its time or lock something of its own.
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->items);
        }
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<channel_detail::State<T>>();
    Sender<T> sender(state);
    return {std::move(sender), Receiver<T>(std::move(state))};
}

}  // namespace morvane
