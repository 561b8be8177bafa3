#pragma once

#include <string>
#include <thread>
#include <utility>

namespace tolvik {

// Names the calling thread (shortened to what the system allows).
void set_current_thread_name(const std::string& name);

// A named thread that is joined when this object goes: for workers that hold
// references into the engine (its collector, its buffers), which must not outlive
// it. The owner first makes the body end (closes its channel, sets a stop flag).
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
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace tolvik
