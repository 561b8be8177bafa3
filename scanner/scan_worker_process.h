/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quorvin::marnic {

// A file descriptor that is closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// One worker process of a scan: this program started as "--scan-worker 3 4",
// its reports read from one pipe, its items written to the other, with a
// temporary folder of its own (whatever a plug-in leaves there goes with it).
class ScanWorkerProcess {
public:
    // The descriptors the worker reads its items from and writes its reports to.
    static constexpr int kReportFd = 3;
    static constexpr int kCommandFd = 4;

    ScanWorkerProcess() = default;
    ScanWorkerProcess(const ScanWorkerProcess&) = delete;
    ScanWorkerProcess& operator=(const ScanWorkerProcess&) = delete;
    // A worker still running is killed.
    ~ScanWorkerProcess() { Finish(false); }

    // Starts `self` as a worker using `temp`; false, with the reason logged, when it
    // cannot be started.
    bool Start(const std::string& self, const std::string& temp);
    // Between Start and Finish.
    bool Active() const { return static_cast<bool>(reports_); }
    int ReportFd() const { return reports_.get(); }

    // A worker that died meanwhile is noticed on its reports.
    void Send(const std::string& line);
    // Nothing more to do: the worker finishes its item and ends.
    void CloseCommands() { commands_.reset(); }
    // Hands on every whole line that arrived; false once the worker closed its end.
    bool Read(const std::function<void(const std::string&)>& line);
    // Reads, without waiting, the reports a worker that ended left in the pipe.
    void ReadWhatIsLeft(const std::function<void(const std::string&)>& line);
    // Its exit status once it has ended, without waiting for it.
    std::optional<int> Exited();
    // Ends it: when `patient`, it has two seconds to end by itself (so that how it
    // ended is its own doing, not our kill), otherwise it is killed at once. Its
    // pipes are closed and its folder removed. Answers its exit status.
    int Finish(bool patient);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    UniqueFd reports_;
    UniqueFd commands_;
    std::string buffer_;
    std::string temp_;
};

}  // namespace quorvin::marnic
