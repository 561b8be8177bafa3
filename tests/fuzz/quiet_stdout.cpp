// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every fuzz target. The libraries log to standard output (one or
// two lines per decoded file, say), which over hundreds of thousands of inputs
// buries what matters. libFuzzer and the sanitizers report on standard error, so
// standard output goes to /dev/null before the first input; a failure's report
// stays in sight.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::fflush(stdout);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    return 0;
}
