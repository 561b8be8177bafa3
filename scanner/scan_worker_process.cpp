// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace quorvin::marnic {

namespace fs = std::filesystem;

void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

namespace {

// A pipe whose ends lie above the numbers the worker expects, so that dup2 into
// those numbers always makes fresh copies.
bool PipeAbove(UniqueFd& read, UniqueFd& write) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const UniqueFd low_read(ends[0]);
    const UniqueFd low_write(ends[1]);
    // F_DUPFD_CLOEXEC with 10 takes the lowest free number at or above 10, and the low originals
    // close when low_read and low_write go out of scope; a dup2 onto the same number would leave
    // the close-on-exec flag set and the worker would lose that end.
    read.reset(fcntl(low_read.get(), F_DUPFD_CLOEXEC, 10));
    write.reset(fcntl(low_write.get(), F_DUPFD_CLOEXEC, 10));
    return read && write;
}

}  // namespace

bool ScanWorkerProcess::Start(const std::string& self, const std::string& temp) {
    // Ends any earlier worker and removes its folder before the state is reset.
    Finish(false);
    temp_ = temp;
    std::error_code error;
    // The folder is emptied and made again so each worker starts with nothing a previous one left.
    fs::remove_all(temp_, error);
    fs::create_directories(temp_, error);
    buffer_.clear();
    status_.reset();

    UniqueFd report_read, report_write, command_read, command_write;
    if (!PipeAbove(report_read, report_write) || !PipeAbove(command_read, command_write)) {
        std::printf("[ERROR] cannot start the plugin scan worker: %s\n", std::strerror(errno));
        std::fflush(stdout);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the worker's ends are duplicated onto 3 and 4, and those copies lose close-on-exec;
    // every other pipe end is close-on-exec, so the parent's ends do not reach the worker.
    posix_spawn_file_actions_adddup2(&actions, report_write.get(), kReportFd);
    posix_spawn_file_actions_adddup2(&actions, command_read.get(), kCommandFd);
    std::vector<std::string> argv_strings{self, "--scan-worker", std::to_string(kReportFd),
                                          std::to_string(kCommandFd)};
    std::vector<char*> argv;
    for (auto& argument : argv_strings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // Every variable but TMPDIR passes through; the worker's TMPDIR names its own folder, so
        // files made there are removed by Finish.
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
            env_strings.emplace_back(*variable);
    }
    env_strings.push_back("TMPDIR=" + temp_);
    std::vector<char*> envp;
    for (auto& variable : env_strings)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno, hence strerror(spawned).
    if (spawned != 0) {
        std::printf("[ERROR] cannot start the plugin scan worker: %s\n", std::strerror(spawned));
        std::fflush(stdout);
        fs::remove_all(temp_, error);
        return false;
    }
    pid_ = pid;
    // report_write and command_read stay local and close when Start returns, so the parent holds
    // only its own ends: Read meets end-of-file once the worker's report end closes, and the
    // worker meets it on its commands after CloseCommands.
    reports_ = std::move(report_read);
    commands_ = std::move(command_write);
    return true;
}

void ScanWorkerProcess::Send(const std::string& line) {
    if (!commands_)
        return;
    const std::string text = line + '\n';
    // write may take only part of the text; the loop resumes at the first unwritten byte, retries
    // on EINTR and gives up silently on any other failure.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = write(commands_.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

bool ScanWorkerProcess::Read(const std::function<void(const std::string&)>& line) {
    char chunk[65536];
    ssize_t n;
    do {
        // One blocking read per call, up to 64 KiB.
        n = read(reports_.get(), chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    // A trailing partial line stays in buffer_ until a later read completes it; the newline itself
    // is not handed on.
    for (std::size_t newline; (newline = buffer_.find('\n')) != std::string::npos;) {
        const std::string whole = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        line(whole);
    }
    return true;
}

void ScanWorkerProcess::ReadWhatIsLeft(const std::function<void(const std::string&)>& line) {
    pollfd fd{reports_.get(), POLLIN, 0};
    // A zero timeout makes poll only test for waiting data, so the loop stops as soon as the pipe
    // is empty or at end-of-file.
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0 && Read(line)) {
    }
}

std::optional<int> ScanWorkerProcess::Exited() {
    // Once reaped, the status is kept and pid_ cleared, so waitpid is not called again for the
    // same process.
    if (!status_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            pid_ = -1;
        }
    }
    return status_;
}

int ScanWorkerProcess::Finish(bool patient) {
    if (pid_ > 0) {
        using Clock = std::chrono::steady_clock;
        // With patient false the deadline is now, so after one WNOHANG check the worker is killed.
        const auto until = Clock::now() + std::chrono::seconds(patient ? 2 : 0);
        int status = 0;
        for (;;) {
            // Checked every 5 ms; a waitpid error other than EINTR ends the wait and leaves status
            // at 0.
            const pid_t result = waitpid(pid_, &status, WNOHANG);
            if (result == pid_ || (result < 0 && errno != EINTR))
                break;
            if (Clock::now() >= until) {
                ::kill(pid_, SIGKILL);
                // After SIGKILL a blocking wait reaps the process, retrying when interrupted.
                while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            usleep(5000);
        }
        status_ = status;
        pid_ = -1;
    }
    reports_.reset();
    commands_.reset();
    if (!temp_.empty()) {
        std::error_code error;
        fs::remove_all(temp_, error);
        temp_.clear();
    }
    // Answers 0 when no worker was ever started.
    return status_.value_or(0);
}

}  // namespace quorvin::marnic
