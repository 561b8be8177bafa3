#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvik {

// Unbounded multi-producer channel between the control thread and a worker.
// Never used on the audio thread. The channel closes when every sender or the
// receiver is gone; a worker blocked in receive() then gets nothing and ends.
template <class T>
class Channel {
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<T> items;
        int senders = 0;
        bool receiver_alive = true;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
        Sender(const Sender& other) : Sender(other.state_) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(const Sender&) = delete;
        Sender& operator=(Sender&&) = delete;
        ~Sender() {
            if (!state_) return;
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) state_->ready.notify_all();
        }
        // False when the receiver is gone.
        bool send(T item) const {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            state_->items.push_back(std::move(item));
            state_->ready.notify_one();
            return true;
        }

    private:
        std::shared_ptr<State> state_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) noexcept = default;
        ~Receiver() {
            if (!state_) return;
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
        }
        // Blocks until an item arrives; nothing once every sender is gone.
        std::optional<T> receive() const {
            std::unique_lock lock(state_->mutex);
            state_->ready.wait(lock, [&] { return !state_->items.empty() || state_->senders == 0; });
            return take(lock);
        }
        // Waits at most `timeout`; nothing when it passes or once every sender is gone.
        template <class Rep, class Period>
        std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout) const {
            std::unique_lock lock(state_->mutex);
            state_->ready.wait_for(lock, timeout, [&] { return !state_->items.empty() || state_->senders == 0; });
            return take(lock);
        }
        std::optional<T> try_receive() const {
            std::unique_lock lock(state_->mutex);
            return take(lock);
        }
        bool is_closed() const {
            std::lock_guard lock(state_->mutex);
            return state_->items.empty() && state_->senders == 0;
        }

    private:
        std::optional<T> take(std::unique_lock<std::mutex>&) const {
            if (state_->items.empty()) return std::nullopt;
            std::optional<T> item(std::move(state_->items.front()));
            state_->items.pop_front();
            return item;
        }
        std::shared_ptr<State> state_;
    };

    static std::pair<Sender, Receiver> create() {
        auto state = std::make_shared<State>();
        return {Sender(state), Receiver(state)};
    }
};

}  // namespace tolvik
