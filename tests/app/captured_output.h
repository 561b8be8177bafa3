/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>

// Captures what the process writes to one of its standard streams (1 or 2) at
// the file-descriptor level, so C stdio, iostreams and libraries are all seen.
class CapturedOutput {
public:
    explicit CapturedOutput(int fd);
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Everything written so far; capturing goes on.
    std::string Text() const;

private:
    int fd_;
    int savedFd_ = -1;
    int fileFd_ = -1;
};
