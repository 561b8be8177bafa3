// SPDX-License-Identifier: GPL-3.0-or-later
#include "termination_signal_watcher.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <iostream>

namespace quorvin::marnic {

namespace {

// The handler can reach no object; it finds the pipe here. Lock-free, so
// reading it inside a signal handler is safe.
std::atomic<int> gWakeUpFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void WriteWakeUpByte(int signalNumber) {
    const int savedErrno = errno;
    const int fd = gWakeUpFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = static_cast<char>(signalNumber);
        // A full pipe already holds a pending wake-up: nothing is lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject* parent) : QObject(parent) {
    if (gWakeUpFd.load() >= 0) {
        std::cout << "[WARN] termination signals are already watched" << std::endl;
        return;
    }
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cout << "[WARN] cannot watch termination signals: no pipe" << std::endl;
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    gWakeUpFd.store(writeFd_);

    struct sigaction action {};
    action.sa_handler = &WriteWakeUpByte;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere in the process carry on.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTermAction_);
    ::sigaction(SIGINT, &action, &previousIntAction_);

    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { DrainPipe(); });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
    if (notifier_ == nullptr)
        return;
    notifier_.reset();
    // Handlers first, so no new one starts writing into a pipe about to close.
    ::sigaction(SIGTERM, &previousTermAction_, nullptr);
    ::sigaction(SIGINT, &previousIntAction_, nullptr);
    gWakeUpFd.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignalWatcher::DrainPipe() {
    // Several signals before the loop came round ask for one termination.
    char buffer[64];
    bool received = false;
    while (::read(readFd_, buffer, sizeof buffer) > 0)
        received = true;
    if (received)
        Q_EMIT terminationRequested();
}

}  // namespace quorvin::marnic
