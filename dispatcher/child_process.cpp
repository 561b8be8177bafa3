// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace sarnet {

ChildProcess ChildProcess::spawn(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 std::error_code& error) {
    // argv[0] is the program path itself, followed by the arguments.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child leads a process group of its own, so that a cancel also reaches
    // the processes it started (the scanner runs each plug-in in a child).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = std::error_code(result, std::generic_category());
        return ChildProcess(-1);
    }
    error.clear();
    return ChildProcess(pid);
}

ChildProcess::WaitResult ChildProcess::try_wait(std::error_code& error) {
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        error = std::error_code(errno, std::generic_category());
        return {};
    }
    error.clear();
    if (result == 0)
        return {};
    return {true, status};
}

void ChildProcess::kill_and_reap() {
    // Asked to stop first, so that a child can keep what it finished and tidy up
    // (the scanner writes the plug-ins scanned so far and removes its temporary
    // files); whatever of its process group still runs after the grace period is
    // killed. The group is the whole family the child started.
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + kTerminationGrace;
    for (;;) {
        // Not reaped yet: while the child is a zombie its id still names the group.
        siginfo_t info{};
        const int result =
            waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 || info.si_pid == pid_ || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool is_success_status(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace sarnet
