/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// Worker threads carry names, so that a debugger, a crash report or the system
// monitor tells which worker is which.

#include <pthread.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace morvane {

// Names the calling thread. Linux keeps at most 15 bytes of a name, macOS 63:
// a longer name is cut.
inline void set_current_thread_name(std::string_view name) noexcept {
#ifdef __APPLE__
    char shortened[64] = {};
    name.copy(shortened, sizeof shortened - 1);
    pthread_setname_np(shortened);
#else
    char shortened[16] = {};
    name.copy(shortened, sizeof shortened - 1);
    pthread_setname_np(pthread_self(), shortened);
#endif
}

// A named thread that is joined when this object goes: for workers that hold
// references into their owner, which must not outlive it. The owner first makes
// the body end (drops its sender, sets a stop flag). Throws std::system_error
// when no thread can be started.
class NamedThread {
public:
    NamedThread() = default;
    template <class Body>
    NamedThread(std::string name, Body&& body)
        : thread_([name = std::move(name), body = std::forward<Body>(body)]() mutable {
              set_current_thread_name(name);
              body();
          }) {}
    NamedThread(NamedThread&&) noexcept = default;
    NamedThread& operator=(NamedThread&& other) noexcept {
        join();
        thread_ = std::move(other.thread_);
        return *this;
    }
    ~NamedThread() { join(); }

    void join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Starts `body` on a named thread that nobody joins: for a worker that owns
// everything it uses and ends by itself once its channel closes. Throws
// std::system_error when no thread can be started.
template <class Body>
void start_detached_thread(std::string name, Body&& body) {
    std::thread([name = std::move(name), body = std::forward<Body>(body)]() mutable {
        set_current_thread_name(name);
        body();
    }).detach();
}

}  // namespace morvane
