#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sarnet {

// An unbounded channel between threads. Closing happens by destroying an end:
// once the sender is gone the receiver sees the channel as closed after it has
// taken what is left, and once the receiver is gone sending fails.
template <class T>
class Channel {
    struct Shared {
        std::mutex mutex;
        std::deque<T> items;
        bool sender_alive = true;
        bool receiver_alive = true;
    };

public:
    enum class ReceiveStatus { Received, Empty, Closed };

    class Sender {
    public:
        explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) = delete;
        Sender(const Sender&) = delete;
        Sender& operator=(const Sender&) = delete;
        ~Sender() {
            if (shared_) {
                std::lock_guard lock(shared_->mutex);
                shared_->sender_alive = false;
            }
        }

        // False when the receiver is gone; the item is dropped then.
        bool send(T item) {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->receiver_alive) return false;
            shared_->items.push_back(std::move(item));
            return true;
        }

    private:
        std::shared_ptr<Shared> shared_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) = delete;
        Receiver(const Receiver&) = delete;
        Receiver& operator=(const Receiver&) = delete;
        ~Receiver() {
            if (shared_) {
                std::lock_guard lock(shared_->mutex);
                shared_->receiver_alive = false;
                shared_->items.clear();
            }
        }

        // Never waits.
        ReceiveStatus try_receive(std::optional<T>& out) {
            std::lock_guard lock(shared_->mutex);
            if (shared_->items.empty()) {
                return shared_->sender_alive ? ReceiveStatus::Empty : ReceiveStatus::Closed;
            }
            out.emplace(std::move(shared_->items.front()));
            shared_->items.pop_front();
            return ReceiveStatus::Received;
        }

    private:
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<Sender, Receiver> create() {
        auto shared = std::make_shared<Shared>();
        return {Sender(shared), Receiver(shared)};
    }
};

}  // namespace sarnet
