// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <dirent.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sarnet.h"

namespace {

using namespace std::chrono_literals;

// Lets a unique_ptr release the dispatcher through the C API when each test ends.
struct DispatcherDeleter {
    void operator()(SarnetIpcDispatcher* dispatcher) const {
        sarnet_ipc_dispatcher_release(dispatcher);
    }
};
using Dispatcher = std::unique_ptr<SarnetIpcDispatcher, DispatcherDeleter>;

// The pointers point into the caller's strings, so they stay valid only for the duration of this
// call.
void send(SarnetIpcDispatcher* dispatcher, const std::string& program,
          const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const auto& argument : arguments)
        pointers.push_back(argument.c_str());
    sarnet_ipc_dispatcher_send_command(dispatcher, program.c_str(), pointers.data(),
                                       static_cast<int32_t>(pointers.size()));
}

// Polls like the application's tick does, up to `limit`.
std::optional<int32_t> next_outcome(SarnetIpcDispatcher* dispatcher,
                                    std::chrono::milliseconds limit = 10s) {
    // Returns the first outcome to arrive, or nullopt if none comes before the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A non-null update is a heap int owned by the caller, who must hand it back with
        // sarnet_update_release.
        if (int32_t* update = sarnet_ipc_dispatcher_update(dispatcher)) {
            const int32_t code = *update;
            sarnet_update_release(update);
            return code;
        }
        std::this_thread::sleep_for(8ms);
    }
    return std::nullopt;
}

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the XXXXXX in the buffer in place and creates the directory.
        std::string pattern = (std::filesystem::temp_directory_path() / "sarnet-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // Removes the directory and everything the test's children wrote into it.
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A shell child that records its pid and then becomes `sleep 30`.
std::vector<std::string> sleeper_writing_pid_to(const std::string& pid_file) {
    // The pid goes to a .tmp file and is then renamed, so a reader never sees a half-written file.
    // exec keeps the same pid for the sleep.
    return {"-c", "echo $$ > '" + pid_file + ".tmp' && mv '" + pid_file + ".tmp' '" + pid_file +
                      "' && exec sleep 30"};
}

pid_t wait_for_pid(const std::string& pid_file) {
    // Polls up to 500 times at 10 ms each, about 5 s, and returns 0 if the file never holds a
    // number.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(pid_file);
        pid_t pid = 0;
        if (in >> pid)
            return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

bool process_exists(pid_t pid) {
    // Signal 0 only checks the pid: EPERM still means the process exists, and so does a zombie.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Running, as opposed to gone or a zombie nobody reaped (an orphan's parent may
// be a process that never reaps).
bool process_runs(pid_t pid) {
    // A missing stat file, meaning the process is gone, counts as not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The name field sits in parentheses and may itself contain ')', so the last ')' is used. The
    // state follows two characters later, as in "123 (sh) Z ...".
    const auto paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

int count_threads_named(const std::string& name) {
    int count = 0;
    // Each entry under /proc/self/task is one thread of this process, and its comm file holds that
    // thread's name.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

TEST(Dispatcher, ReportsHowTheChildEnded) {
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int32_t outcome;
    };
    const Case cases[] = {
        {"/bin/true", {}, SARNET_OUTCOME_SUCCEEDED},
        {"/bin/false", {}, SARNET_OUTCOME_FAILED},
        {"/bin/sh", {"-c", "exit 3"}, SARNET_OUTCOME_FAILED},
        {"/bin/sh", {"-c", "kill -9 $$"}, SARNET_OUTCOME_FAILED},
        {"/nonexistent/MorvanePluginScanner", {"a", "b"}, SARNET_OUTCOME_FAILED},
        // The path is used as given: no search through PATH.
        {"true", {}, SARNET_OUTCOME_FAILED},
    };
    // One dispatcher runs every case in turn: each request's outcome arrives before the next
    // request is sent.
    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());
    ASSERT_NE(dispatcher, nullptr);
    for (const auto& c : cases) {
        send(dispatcher.get(), c.program, c.arguments);
        // Exit status 0 is a success; a nonzero status, death by a signal and a failed exec all
        // report as failed.
        EXPECT_EQ(next_outcome(dispatcher.get()), c.outcome) << c.program;
    }
}

TEST(Dispatcher, PassesExactlyTheArgumentsWithoutAShell) {
    TempDir dir;
    const std::string out = dir.file("args.txt");
    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());
    // "$0" is the fourth argument; a shell between us and the child would split "a b" and expand
    // "$HOME".
    send(dispatcher.get(), "/bin/sh",
         {"-c", "printf '<%s>\\n' \"$@\" > '" + out + "'", "zero", "a b", "$HOME", "", "bad\xff"});
    // printf writes one <...> line per argument after "zero", which the shell takes as $0.
    ASSERT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_SUCCEEDED);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // Text that is not UTF-8 arrives as the empty string.
    EXPECT_EQ(text.str(), "<a b>\n<$HOME>\n<>\n<>\n");
}

TEST(Dispatcher, CancelKillsTheRunningChild) {
    TempDir dir;
    const std::string pid_file = dir.file("pid");
    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());

    // Nothing runs yet: a cancel is ignored and gives no outcome.
    sarnet_ipc_dispatcher_cancel_command(dispatcher.get());
    // The dispatcher's direct child is the shell that then becomes sleep, so the pid read back is
    // the one the cancel must end.
    send(dispatcher.get(), "/bin/sh", sleeper_writing_pid_to(pid_file));
    const pid_t pid = wait_for_pid(pid_file);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(process_exists(pid));

    sarnet_ipc_dispatcher_cancel_command(dispatcher.get());
    EXPECT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_CANCELLED);
    // Killed and reaped: not even a zombie is left.
    EXPECT_FALSE(process_exists(pid));
    // A second outcome must not appear, including one from the cancel that was sent while nothing
    // ran.
    EXPECT_EQ(next_outcome(dispatcher.get(), 300ms), std::nullopt);

    // The dispatcher is idle again and runs the next request.
    send(dispatcher.get(), "/bin/true", {});
    EXPECT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_SUCCEEDED);

    // A child's own children (the scanner's plug-in workers) go with it.
    const std::string grandchild_file = dir.file("grandchild");
    // The shell starts sleep in the background, records that grandchild's pid and waits, so only a
    // cancel that reaches the child's own children ends the sleep.
    send(dispatcher.get(), "/bin/sh",
         {"-c", "sleep 30 & echo $! > '" + grandchild_file + ".tmp' && mv '" + grandchild_file +
                    ".tmp' '" + grandchild_file + "'; wait"});
    const pid_t grandchild = wait_for_pid(grandchild_file);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(process_runs(grandchild));
    sarnet_ipc_dispatcher_cancel_command(dispatcher.get());
    EXPECT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_CANCELLED);
    // The grandchild may go a little after the outcome is reported, so this polls for up to about
    // 2 s.
    for (int i = 0; i < 200 && process_runs(grandchild); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(process_runs(grandchild));
    // Keeps a surviving sleep from outliving the test.
    if (process_runs(grandchild))
        ::kill(grandchild, SIGKILL);
}

// A cancel asks first: a child that stops when asked keeps what it finished;
// one that does not is killed once the grace period is over.
TEST(Dispatcher, CancelAsksTheChildToStopBeforeKillingIt) {
    TempDir dir;
    const std::string pid_file = dir.file("pid");
    const std::string stopped = dir.file("stopped");
    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());
    // The TERM trap writes the file and exits 0. The sleep runs in the background under wait so
    // the trap runs as soon as the signal arrives.
    send(dispatcher.get(), "/bin/sh",
         {"-c", "trap 'echo kept > \"" + stopped + "\"; exit 0' TERM; echo $$ > '" + pid_file +
                    ".tmp'; mv '" + pid_file + ".tmp' '" + pid_file + "'; sleep 30 & wait"});
    ASSERT_GT(wait_for_pid(pid_file), 0);
    sarnet_ipc_dispatcher_cancel_command(dispatcher.get());
    EXPECT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_CANCELLED);
    EXPECT_TRUE(std::filesystem::exists(stopped));

    const std::string stubborn_pid_file = dir.file("stubborn");
    send(
        dispatcher.get(), "/bin/sh",
        {"-c", "trap '' TERM; echo $$ > '" + stubborn_pid_file + ".tmp'; mv '" + stubborn_pid_file +
                   ".tmp' '" + stubborn_pid_file + "'; while :; do sleep 0.1; done"});
    // This shell ignores TERM and loops, so only a kill after the grace period can end it.
    const pid_t stubborn = wait_for_pid(stubborn_pid_file);
    ASSERT_GT(stubborn, 0);
    const auto cancelled_at = std::chrono::steady_clock::now();
    sarnet_ipc_dispatcher_cancel_command(dispatcher.get());
    EXPECT_EQ(next_outcome(dispatcher.get()), SARNET_OUTCOME_CANCELLED);
    // The outcome must not come before the grace period, at least 2.5 s, has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - cancelled_at, 2500ms);
    EXPECT_FALSE(process_exists(stubborn));
}

TEST(Dispatcher, IgnoresARequestWhileAChildRuns) {
    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());
    testing::internal::CaptureStdout();
    // The second request arrives while the first child still sleeps for 0.5 s, so it is dropped
    // and logged as ignored.
    send(dispatcher.get(), "/bin/sh", {"-c", "sleep 0.5"});
    send(dispatcher.get(), "/bin/false", {});
    const auto first = next_outcome(dispatcher.get());
    // The 400 ms window shows that the ignored request never runs later.
    const auto second = next_outcome(dispatcher.get(), 400ms);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, SARNET_OUTCOME_SUCCEEDED);
    EXPECT_EQ(second, std::nullopt);
    EXPECT_NE(log.find("[DEBUG] executing IPC command: \"/bin/sh\""), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] IPC command ignored: \"/bin/false\""), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG] IPC update received: "), std::string::npos) << log;
}

TEST(Dispatcher, ReleaseEndsTheWorkerAndLeavesTheChildRunning) {
    const std::string thread_name = "Sarnet IPC Disp";  // the name, as Linux shortens it
    TempDir dir;
    const std::string pid_file = dir.file("pid");
    // Threads of the same name may already exist, for example from earlier tests, so counts are
    // compared with this baseline.
    const int before = count_threads_named(thread_name);

    Dispatcher dispatcher(sarnet_ipc_dispatcher_create());
    // The worker names itself once it runs.
    for (int i = 0; i < 200 && count_threads_named(thread_name) == before; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(count_threads_named(thread_name), before + 1);
    send(dispatcher.get(), "/bin/sh", sleeper_writing_pid_to(pid_file));
    const pid_t pid = wait_for_pid(pid_file);
    ASSERT_GT(pid, 0);

    // Releasing the dispatcher ends its worker thread.
    dispatcher.reset();
    for (int i = 0; i < 200 && count_threads_named(thread_name) > before; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(count_threads_named(thread_name), before);
    // The child is not stopped by the release, so the test kills it itself.
    EXPECT_TRUE(process_exists(pid));
    ::kill(pid, SIGKILL);
}

TEST(Dispatcher, NullHandleIsHarmless) {
    // Every entry point accepts a null handle and does nothing; update answers null.
    sarnet_ipc_dispatcher_cancel_command(nullptr);
    send(nullptr, "/bin/true", {});
    EXPECT_EQ(sarnet_ipc_dispatcher_update(nullptr), nullptr);
    sarnet_ipc_dispatcher_release(nullptr);
    sarnet_update_release(nullptr);
}

}  // namespace
