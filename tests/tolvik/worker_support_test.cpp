/*
 * Runs a channel's receiving end on a named worker thread and checks three things: items arrive in
 * the order sent, the receive loop ends only once every sender handle, moved or copied, is
 * destroyed, and sending fails after the receiver is destroyed.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <future>

#include "engine/channel.h"
#include "engine/named_thread.h"

namespace tolvik {
namespace {

TEST(Channel, DeliversInOrderAndClosesWithItsSenders) {
    auto [sender, receiver] = Channel<int>::create();
    std::promise<std::vector<int>> received;
    std::promise<std::string> name;
    NamedThread worker("Tolvik Audio File Decoding Worker Thread", [r = std::move(receiver), &received, &name]() mutable {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name.set_value(buffer);
        std::vector<int> items;
        while (auto item = r.receive()) items.push_back(*item);
        received.set_value(items);  // the loop ended: every sender is gone
    });
    {
        // Moving the sender and then copying it leaves two live handles; both are destroyed at the
        // closing brace, and only then can receive() on the worker return empty.
        const auto moved = std::move(sender);
        const auto copy = moved;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(copy.send(i));
    }
    EXPECT_EQ(received.get_future().get(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(name.get_future().get(), "Tolvik Audio Fi");
}

TEST(Channel, SendingToAGoneReceiverFails) {
    auto [sender, receiver] = Channel<int>::create();
    EXPECT_TRUE(sender.send(1));
    EXPECT_EQ(receiver.try_receive(), 1);
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
    { const auto gone = std::move(receiver); }
    EXPECT_FALSE(sender.send(2));
}

}  // namespace
}  // namespace tolvik
