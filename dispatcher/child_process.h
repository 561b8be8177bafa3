/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <sys/types.h>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

namespace sarnet {

// A started child process. The object only remembers the process: destroying it
// neither kills nor waits for the child.
class ChildProcess {
public:
    struct WaitResult {
        bool exited = false;  // false while the child still runs
        int status = 0;       // the wait status when exited
    };

    // Starts `program` (the path as given, no search, no shell) with exactly
    // `arguments`; the child inherits standard input, output and error.
    static ChildProcess spawn(const std::string& program, const std::vector<std::string>& arguments,
                              std::error_code& error);

    // Asks without blocking whether the child has exited (and reaps it if so).
    WaitResult try_wait(std::error_code& error);
    // Stops the child and every process of its group: SIGTERM first, SIGKILL to
    // what still runs after kTerminationGrace; then reaps it, so that no trace of
    // it remains. Blocks for at most the grace period.
    void kill_and_reap();

    static constexpr std::chrono::milliseconds kTerminationGrace{3000};

    pid_t pid() const { return pid_; }

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// Whether a wait status means a normal exit with status 0.
bool is_success_status(int status);

}  // namespace sarnet
