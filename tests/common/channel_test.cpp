// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "morvane/channel.h"
#include "morvane/named_thread.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderAndClosesWithItsSenders) {
    // make_channel returns the sending and receiving ends of one shared queue.
    auto [sender, receiver] = make_channel<int>();
    std::promise<std::vector<int>> received;
    std::promise<std::string> name;
    // The receiver is moved into the worker, so the worker's loop is the only reader.
    auto body = [r = std::move(receiver), &received, &name]() mutable {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name.set_value(buffer);
        std::vector<int> items;
        // receive blocks until a value arrives, and returns nullopt only once no sender is left
        // and the queue is empty.
        while (auto item = r.receive())
            items.push_back(*item);
        received.set_value(items);  // the loop ended: every sender is gone
    };
    NamedThread worker("Tolvik Audio File Decoding Worker Thread", std::move(body));
    {
        // Moving and then copying checks that both keep the sender count right; when this scope
        // ends the last sender goes, which ends the worker's loop.
        const auto moved = std::move(sender);
        const auto copy = moved;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(copy.send(i));
    }
    EXPECT_EQ(received.get_future().get(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The name is cut to the first 15 bytes that Linux keeps.
    EXPECT_EQ(name.get_future().get(), "Tolvik Audio Fi");
}

TEST(Channel, SendingToAGoneReceiverFails) {
    auto [sender, receiver] = make_channel<int>();
    EXPECT_TRUE(sender.send(1));
    EXPECT_EQ(receiver.try_receive(), 1);
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
    { const auto gone = std::move(receiver); }
    // send reports false once the receiver is gone, instead of queuing a value nobody can take.
    EXPECT_FALSE(sender.send(2));
}

// Closed means: no sender left and nothing left to take. Until then a worker must
// keep going; afterwards no call waits.
TEST(Channel, ClosesOnceTheLastSenderIsGoneAndTheQueueIsEmpty) {
    auto [sender, receiver] = make_channel<int>();
    // Held in an optional so this copy can be dropped while the original still lives.
    auto copy = std::make_optional(sender);
    EXPECT_FALSE(receiver.is_closed());
    EXPECT_TRUE(copy->send(7));
    copy.reset();
    EXPECT_FALSE(receiver.is_closed());
    { const auto last = std::move(sender); }
    EXPECT_FALSE(receiver.is_closed());  // 7 is still there
    EXPECT_EQ(receiver.receive_for(1h), 7);
    // Taking the last queued value is what makes the channel closed.
    EXPECT_TRUE(receiver.is_closed());
    EXPECT_EQ(receiver.receive(), std::nullopt);
    EXPECT_EQ(receiver.receive_for(1h), std::nullopt);
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(Channel, ReceiveForWaitsAtMostItsTimeout) {
    auto [sender, receiver] = make_channel<int>();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.receive_for(20ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 20ms);
    EXPECT_FALSE(receiver.is_closed());

    // The thread holds its own copy, and the test's sender also stays alive, so receive_for can
    // only return early because a value arrives.
    std::thread late([s = sender] {
        std::this_thread::sleep_for(10ms);
        s.send(3);
    });
    EXPECT_EQ(receiver.receive_for(1h), 3);  // wakes on the value, not the timeout
    late.join();
}

TEST(Channel, EverySendersValuesArriveInTheirOrder) {
    constexpr int kSenders = 4;
    constexpr int kValuesEach = 500;
    auto [sender, receiver] = make_channel<std::pair<int, int>>();
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        // Each thread owns a copy of the sender, so the channel closes only after every thread has
        // finished sending.
        senders.emplace_back([s, copy = sender] {
            for (int v = 0; v < kValuesEach; ++v)
                EXPECT_TRUE(copy.send({s, v}));
        });
    }
    { const auto dropped = std::move(sender); }
    std::vector<int> next(kSenders, 0);
    int total = 0;
    // The loop ends once the sender copies in all threads are gone and the queue is drained.
    while (auto value = receiver.receive()) {
        // next[s] holds the value expected next from sender s; for example, after {2,0} and {2,1}
        // the next pair from sender 2 must carry 2.
        EXPECT_EQ(value->second, next[value->first]++);
        ++total;
    }
    for (std::thread& t : senders)
        t.join();
    EXPECT_EQ(total, kSenders * kValuesEach);
    EXPECT_TRUE(receiver.is_closed());
}

// What the receiver will never take is freed with it, not kept until the last
// sender goes.
TEST(Channel, AGoneReceiverDropsWhatWasQueued) {
    auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(1);
    // The weak_ptr watches the queued value without keeping it alive.
    const std::weak_ptr<int> watch = value;
    EXPECT_TRUE(sender.send(std::move(value)));
    { const auto gone = std::move(receiver); }
    EXPECT_TRUE(watch.expired());
}

TEST(Channel, AReceiverGivenAnotherChannelLetsGoOfItsFirst) {
    auto [first_sender, first_receiver] = make_channel<int>();
    auto [second_sender, second_receiver] = make_channel<int>();
    Receiver<int> receiver = std::move(first_receiver);
    // Move-assigning drops this receiver's hold on the first channel, so that channel's sender now
    // sees no receiver.
    receiver = std::move(second_receiver);
    EXPECT_FALSE(first_sender.send(1));
    EXPECT_TRUE(second_sender.send(2));
    EXPECT_EQ(receiver.try_receive(), 2);
}

TEST(Channel, AssignedSendersKeepTheCountRight) {
    auto [sender, receiver] = make_channel<int>();
    auto [other, other_receiver] = make_channel<int>();
    Sender<int> copy = sender;
    copy = other;  // gives up its place on the first channel
    { const auto last = std::move(sender); }
    // The first channel has lost both of its senders.
    EXPECT_TRUE(receiver.is_closed());
    EXPECT_FALSE(other_receiver.is_closed());
    EXPECT_TRUE(copy.send(5));
    EXPECT_EQ(other_receiver.try_receive(), 5);
}

TEST(Channel, EndsOfNoChannelNeitherSendNorWait) {
    // Default-constructed ends belong to no channel: sending fails, and every receive returns at
    // once.
    const Sender<int> sender;
    EXPECT_FALSE(sender.send(1));
    const Receiver<int> receiver;
    EXPECT_TRUE(receiver.is_closed());
    EXPECT_EQ(receiver.receive(), std::nullopt);
    EXPECT_EQ(receiver.receive_for(1h), std::nullopt);
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

}  // namespace
}  // namespace morvane
