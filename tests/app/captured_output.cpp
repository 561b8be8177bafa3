// SPDX-License-Identifier: GPL-3.0-or-later
#include "captured_output.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

// Flushes both the C++ streams and C stdio, so that text buffered before a redirection reaches the
// old target and text written after it reaches the new one.
void FlushEverything() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

CapturedOutput::CapturedOutput(int fd) : fd_(fd) {
    std::string name = (std::filesystem::temp_directory_path() / "captured-output-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in the buffer in place, so name needs writable storage.
    // Unlinking right away leaves an open file with no name, which goes when its last descriptor
    // closes.
    fileFd_ = ::mkstemp(name.data());
    if (fileFd_ < 0)
        throw std::runtime_error("cannot create a capture file");
    ::unlink(name.c_str());
    FlushEverything();
    // The original target is kept with dup before dup2 points fd_ at the file; the destructor puts
    // it back with dup2 and then closes both descriptors.
    savedFd_ = ::dup(fd_);
    ::dup2(fileFd_, fd_);
}

CapturedOutput::~CapturedOutput() {
    FlushEverything();
    ::dup2(savedFd_, fd_);
    ::close(savedFd_);
    ::close(fileFd_);
}

std::string CapturedOutput::Text() const {
    FlushEverything();
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // After dup2, fd_ and fileFd_ share one file offset. pread reads at its own offset and
        // leaves that shared one alone, so later writes keep appending at the end.
        const ssize_t count = ::pread(fileFd_, buffer, sizeof buffer, offset);
        // A return of 0 marks end of file and -1 marks an error; both end the read.
        if (count <= 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
        offset += count;
    }
    return text;
}
