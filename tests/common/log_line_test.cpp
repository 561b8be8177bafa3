// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "morvane/log_line.h"

namespace morvane {
namespace {

TEST(LogLine, WritesThePiecesAsOneLine) {
    // Capturing stdout lets the exact bytes written by log_line be compared.
    testing::internal::CaptureStdout();
    log_line("[DEBUG] exiting file decoding thread");
    const std::string id = "AudioBufferId(\"/a.wav\")";
    // The pieces may be string literals, std::string or string_view; they are joined with no
    // separator and a newline is added.
    log_line("[ERROR] failed decode file '", id, "' ('", std::string_view("no such file"), "')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[DEBUG] exiting file decoding thread\n"
              "[ERROR] failed decode file 'AudioBufferId(\"/a.wav\")' ('no such file')\n");
}

// Workers log while the control thread does: their lines must not run into each other.
TEST(LogLine, LinesFromSeveralThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes its line in five pieces, so interleaved writes would show up as
        // broken lines.
        threads.emplace_back([t] {
            const std::string name = "worker " + std::to_string(t);
            for (int i = 0; i < kLines; ++i) {
                log_line("[DEBUG] ", name, " says ", "line ", std::to_string(i));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream captured(testing::internal::GetCapturedStdout());

    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            expected.insert("[DEBUG] worker " + std::to_string(t) + " says line " +
                            std::to_string(i));
        }
    }
    std::set<std::string> seen;
    for (std::string line; std::getline(captured, line);) {
        // A line built from pieces of different threads' writes would match no expected line.
        EXPECT_TRUE(expected.count(line) == 1) << line;
        seen.insert(line);
    }
    // Every expected line arrived at least once; together with the check above, no line was lost
    // or mangled.
    EXPECT_EQ(seen.size(), expected.size());
}

}  // namespace
}  // namespace morvane
