/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdio>
#include <string_view>
#include <thread>

namespace quorvin::marnic {

// Whether a log line reaches standard error in a command-line run: debug lines
// and the unlabelled chatter of libraries and plug-ins only when asked for
// (`verbose`), errors alone when asked for (`quiet`).
bool ShowCommandLineLogLine(std::string_view line, bool verbose, bool quiet = false);

// While it lives, standard output is the command's result alone: whatever the
// libraries, plug-ins and Qt write there (their log lines) goes to standard error
// instead, filtered by ShowCommandLineLogLine. The result is written to Result().
class CommandLineOutput {
public:
    explicit CommandLineOutput(bool verbose, bool quiet = false);
    ~CommandLineOutput();
    CommandLineOutput(const CommandLineOutput&) = delete;
    CommandLineOutput& operator=(const CommandLineOutput&) = delete;

    // The process's real standard output.
    std::FILE* Result() const { return result_ != nullptr ? result_ : stdout; }

private:
    void Forward(int from) const;

    bool verbose_;
    bool quiet_;
    std::FILE* result_ = nullptr;
    int logs_ = -1;  // the read end of what standard output now is
    std::thread forwarder_;
};

}  // namespace quorvin::marnic
