// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "morvane/named_thread.h"

namespace morvane {
namespace {

// The buffer is larger than the 16 bytes Linux keeps for a name, so the read is never cut short.
std::string current_thread_name() {
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return buffer;
}

TEST(NamedThread, ANameIsCutToWhatLinuxKeeps) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"Short", "Short"},
        {"Exactly 15 byte", "Exactly 15 byte"},
        {"Dovren Network Task Worker Thread", "Dovren Network "},
    };
    for (const Case& c : cases) {
        std::string shown;
        {
            // The inner scope makes the thread's destructor wait for the body before shown is
            // read.
            NamedThread thread(c.name, [&shown] { shown = current_thread_name(); });
        }
        // Names longer than 15 bytes keep only their first 15.
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(NamedThread, GoingAwayWaitsForTheBody) {
    std::atomic<bool> finished{false};
    {
        NamedThread thread("Waited For", [&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished.store(true);
        });
    }
    EXPECT_TRUE(finished.load());
}

TEST(NamedThread, ADetachedThreadRunsUnderItsName) {
    std::promise<std::string> name;
    auto shown = name.get_future();
    // The detached thread is never joined, so its result is passed through a promise, and get()
    // waits for it.
    start_detached_thread("Sarnet IPC Dispatcher Worker Thread",
                          [&name] { name.set_value(current_thread_name()); });
    EXPECT_EQ(shown.get(), "Sarnet IPC Disp");
}

}  // namespace
}  // namespace morvane
