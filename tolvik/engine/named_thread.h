#pragma once

#include <string>
#include <thread>
#include <utility>

namespace tolvik {

// Names the calling thread (shortened to what the system allows).
void set_current_thread_name(const std::string& name);

// Starts a thread that carries `name`, so that it can be told apart in debuggers
// and profilers. The thread is detached: workers end on their own when their
// channels close, and nothing waits for them.
template <class Body>
void start_named_thread(std::string name, Body&& body) {
    std::thread thread([name = std::move(name), body = std::forward<Body>(body)]() mutable {
        set_current_thread_name(name);
        body();
    });
    thread.detach();
}

}  // namespace tolvik
