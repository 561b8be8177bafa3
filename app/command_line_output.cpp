// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace quorvin::marnic {

bool ShowCommandLineLogLine(std::string_view line, bool verbose, bool quiet) {
    if (verbose)
        return true;
    for (const std::string_view level : {"[ERROR]", "[FATAL]"}) {
        if (line.starts_with(level))
            return true;
    }
    if (quiet)
        return false;
    for (const std::string_view level : {"[INFO]", "[WARN]"}) {
        if (line.starts_with(level))
            return true;
    }
    return false;
}

CommandLineOutput::CommandLineOutput(bool verbose, bool quiet) : verbose_(verbose), quiet_(quiet) {
    std::fflush(stdout);
    const int result = ::dup(STDOUT_FILENO);
    std::array<int, 2> pipe{-1, -1};
    if (result < 0 || ::pipe2(pipe.data(), O_CLOEXEC) != 0) {
        if (result >= 0)
            ::close(result);
        return;  // everything stays on standard output, as before
    }
    result_ = ::fdopen(result, "w");
    ::dup2(pipe[1], STDOUT_FILENO);
    ::close(pipe[1]);
    logs_ = pipe[0];
    forwarder_ = std::thread([this] { Forward(logs_); });
}

CommandLineOutput::~CommandLineOutput() {
    if (result_ == nullptr)
        return;
    std::fflush(stdout);
    std::fflush(result_);
    // Replacing standard output closes the pipe's last write end, so the
    // forwarder reads what is left and ends. What threads still log while the
    // process winds down (they end after this) is debug chatter: shown only
    // when asked for, and never on the real standard output.
    const int rest = verbose_ ? ::dup(STDERR_FILENO) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (rest >= 0) {
        ::dup2(rest, STDOUT_FILENO);
        ::close(rest);
    } else {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    forwarder_.join();
    ::close(logs_);
    std::fclose(result_);
}

void CommandLineOutput::Forward(int from) const {
    std::string pending;
    std::array<char, 4096> chunk{};
    const auto emit = [this](std::string_view line) {
        if (!ShowCommandLineLogLine(line, verbose_, quiet_))
            return;
        std::string out(line);
        out += '\n';
        std::size_t written = 0;
        while (written < out.size()) {
            const ssize_t n = ::write(STDERR_FILENO, out.data() + written, out.size() - written);
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
    };
    while (true) {
        const ssize_t n = ::read(from, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
             start = end + 1)
            emit(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
    }
    if (!pending.empty())
        emit(pending);
}

}  // namespace quorvin::marnic
