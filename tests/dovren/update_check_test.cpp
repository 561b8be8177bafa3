// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a small HTTP server on the loopback interface that the
// tests start themselves: nothing leaves the machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controllers/update_controller.h"
#include "dovren.h"
#include "test_files.h"
#include "util/semantic_version.h"

namespace dovren {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous bound for things that happen quickly; reaching it means a hang.
constexpr auto kHangGuard = 20s;

// ---------------------------------------------------------------------------
// Semantic versions

TEST(SemVer, ValidTextsParseToTheirCanonicalForm) {
    // Each valid text must come back unchanged from to_string: prerelease and build parts, leading
    // zeros in build metadata and a major version of 2^64 - 1 all survive the round trip.
    for (const char* text :
         {"0.0.0", "1.2.3", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
          "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
          "1.0.0+21AF26D3----117B344092BD", "1.0.0+001", "18446744073709551615.0.0"}) {
        SemanticVersionParse parsed = SemanticVersion::parse(text);
        ASSERT_TRUE(parsed.version) << text << ": " << parsed.error;
        EXPECT_EQ(parsed.version->to_string(), text);
    }
    auto parsed = SemanticVersion::parse("1.22.333-rc.1");
    ASSERT_TRUE(parsed.version);
    EXPECT_EQ(parsed.version->major(), 1u);
    EXPECT_EQ(parsed.version->minor(), 22u);
    EXPECT_EQ(parsed.version->patch(), 333u);
}

TEST(SemVer, InvalidTextsAreRejectedWithAReason) {
    // The rejected texts include leading zeros in numeric parts, surrounding whitespace or a
    // newline, a "v" prefix, empty identifiers, non-ASCII bytes and a major version one above 2^64
    // - 1.
    for (const char* text : {"",
                             "1",
                             "1.2",
                             "1.2.3.4",
                             "01.2.3",
                             "1.02.3",
                             "1.2.03",
                             "v1.2.3",
                             " 1.2.3",
                             "1.2.3 ",
                             "1..3",
                             "-1.2.3",
                             "1.2.-3",
                             "1.2.3-",
                             "1.2.3+",
                             "1.2.3-01",
                             "1.2.3-alpha..1",
                             "1.2.3-alpha.",
                             "1.2.3+build..1",
                             "1.2.3-alpha_1",
                             "1.2.3-\xce\xb1",
                             "18446744073709551616.0.0",
                             "1.2.3\n"}) {
        SemanticVersionParse parsed = SemanticVersion::parse(text);
        EXPECT_FALSE(parsed.version) << '"' << text << '"';
        EXPECT_NE(parsed.error.find("invalid semantic version"), std::string::npos) << text;
    }
}

TEST(SemVer, PrecedenceFollowsTheStandardWithBuildMetadataAsLastTieBreak) {
    // Strictly increasing.
    const std::vector<std::string> ordered = {
        "0.9.99",
        "1.0.0-0",
        "1.0.0-2",
        "1.0.0-10",
        "1.0.0-99999999999999999999",  // numeric identifiers beyond 64 bits
        "1.0.0-100000000000000000000",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-beta.11+build",
        "1.0.0-rc.1",
        "1.0.0",
        "1.0.0+01",
        "1.0.0+1",
        "1.0.0+2",
        "1.0.0+10",
        "1.0.0+10.1",
        "1.0.0+a",
        "1.0.1-alpha",
        "1.0.1",
        "1.9.0",
        "1.10.0",
        "1.11.0",
        "2.0.0",
        "18446744073709551615.0.0",
    };
    std::vector<SemanticVersion> versions;
    for (const std::string& text : ordered) {
        auto parsed = SemanticVersion::parse(text);
        ASSERT_TRUE(parsed.version) << text;
        versions.push_back(*parsed.version);
    }
    // Every pair is compared, and the index order is the expected one, so the list must be
    // strictly increasing. Numeric identifiers compare by value even past 64 bits, since 20 digits
    // sort below 21. Build metadata breaks ties last, so "1.0.0+01" sorts before "1.0.0+1" and
    // neither equals "1.0.0".
    for (std::size_t i = 0; i < versions.size(); ++i) {
        for (std::size_t j = 0; j < versions.size(); ++j) {
            EXPECT_EQ(versions[i] <=> versions[j], i <=> j) << ordered[i] << " vs " << ordered[j];
            EXPECT_EQ(versions[i] == versions[j], i == j) << ordered[i] << " vs " << ordered[j];
        }
    }
}

// ---------------------------------------------------------------------------
// A loopback HTTP server

std::string http(int status, const std::string& body) {
    // Content-Length is the body's byte count. Connection: close makes the end of the answer
    // clear, and the reason phrase is the same for every status.
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Answers the n-th request with answers[n] (the last one repeats). An absent answer
// means: read the request and then say nothing, holding the connection open.
class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<std::optional<std::string>> answers)
        : answers_(std::move(answers)) {
        // Binding to port 0 lets the system choose a free loopback port, which getsockname then
        // reads back. The pipe only serves to wake the server thread when it must stop. Any
        // failing step throws before the thread starts.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot start the loopback server");
        }
        port_ = ntohs(address.sin_port);
        // The thread starts last, so every member it uses is already set.
        thread_ = std::thread([this] { serve(); });
    }

    ~LoopbackServer() {
        // Writing one byte makes poll report the wake pipe, so serve returns. join then runs
        // before any descriptor the thread uses is closed.
        [[maybe_unused]] auto written = ::write(wake_[1], "x", 1);
        thread_.join();
        for (int fd : held_) {
            ::close(fd);
        }
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<std::string> request_lines() const {
        std::lock_guard lock(mutex_);
        return request_lines_;
    }

    bool wait_for_requests(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Returns false once kHangGuard passes without count requests having been recorded.
        return changed_.wait_for(lock, kHangGuard, [&] { return request_lines_.size() >= count; });
    }

    // Whether the client gave up a connection that got no answer.
    bool wait_for_client_to_close() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kHangGuard, [&] { return closed_by_client_ > 0; });
    }

private:
    void serve() {
        while (true) {
            // The poll set is rebuilt on each pass because held_ changes: index 0 is the wake
            // pipe, index 1 the listener and every later index a held connection.
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (int fd : held_) {
                fds.push_back({fd, POLLIN, 0});
            }
            // A failed poll, such as one interrupted by a signal, is simply retried.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;
            }
            // The wake pipe is checked first, so shutdown wins even when connections are waiting.
            if (fds[0].revents != 0) {
                return;
            }
            for (std::size_t i = 2; i < fds.size(); ++i) {
                char byte;
                // A held connection that turns readable is read one byte at a time. End of stream
                // or an error counts as the client giving up, while a received byte is dropped and
                // the connection stays held.
                if (fds[i].revents != 0 && ::recv(fds[i].fd, &byte, 1, 0) <= 0) {
                    std::erase(held_, fds[i].fd);
                    ::close(fds[i].fd);
                    std::lock_guard lock(mutex_);
                    ++closed_by_client_;
                    changed_.notify_all();
                }
            }
            if (fds[1].revents != 0) {
                accept_one();
            }
        }
    }

    void accept_one() {
        // Runs on the server thread, so connections are handled one at a time and a slow client
        // delays the next one.
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        // A 5 s receive limit stops a client that never finishes its headers from blocking the
        // loop.
        timeval limit{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string request;
        char buffer[1024];
        // Reading stops at the blank line after the headers; any request body is ignored.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::optional<std::string> answer;
        {
            std::lock_guard lock(mutex_);
            // The index is capped at the last answer, so with two answers the third and every
            // later request get answers[1]. Only the request line is recorded.
            answer = answers_[std::min(request_lines_.size(), answers_.size() - 1)];
            request_lines_.push_back(request.substr(0, request.find("\r\n")));
            changed_.notify_all();
        }
        // With no answer the connection is kept open and is watched for the client closing it.
        if (!answer) {
            held_.push_back(client);
            return;
        }
        std::size_t sent = 0;
        while (sent < answer->size()) {
            // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a
            // SIGPIPE.
            const ssize_t n =
                ::send(client, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(client);
    }

    std::vector<std::optional<std::string>> answers_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::vector<int> held_;  // server thread only
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> request_lines_;
    // Guarded by mutex_, like request_lines_; counts held connections the client closed.
    int closed_by_client_ = 0;
    std::thread thread_;
};

// ---------------------------------------------------------------------------
// Standard output, captured so that the log lines can be checked while a test runs.

class StdoutCapture {
public:
    explicit StdoutCapture(fs::path path) : path_(std::move(path)) {
        // stdio is flushed first so that output written before the capture stays out of the file.
        // The saved descriptor lets the destructor put the real standard output back.
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutCapture() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    // Flushes first, so the text is up to date even while the capture is still active, and it may
    // be read any number of times.
    std::string text() const {
        std::fflush(stdout);
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path path_;
    int saved_ = -1;
};

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override {
        // The config folder is not created here, so a test starts as on a first run with no
        // configuration file.
        config_ = (dir_.path() / "config" / "morvane.config").string();
        ::setenv("no_proxy", "127.0.0.1", 1);
        // The capture begins only after the environment is set, and it lasts until TearDown.
        capture_.emplace(dir_.path() / "stdout.txt");
    }

    void TearDown() override {
        if (!capture_) {
            return;
        }
        // The log is read before the capture ends, because resetting capture_ puts standard output
        // back.
        const std::string log = capture_->text();
        capture_.reset();
        // Failure messages went to the captured output too.
        if (HasFailure()) {
            std::cout << log << std::flush;
        }
        ::unsetenv("MORVANE_RELEASES_URL");
    }

    // Emplacing replaces any earlier server, and MORVANE_RELEASES_URL is pointed at the new one's
    // port. Tests call this before creating a checker.
    LoopbackServer& serve(std::vector<std::optional<std::string>> answers) {
        server_.emplace(std::move(answers));
        ::setenv("MORVANE_RELEASES_URL", server_->base_url().c_str(), 1);
        return *server_;
    }

    static std::unique_ptr<UpdateController> checker(NetworkTimeouts timeouts = {}) {
        auto controller = UpdateController::create(timeouts);
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value; a failure is still recorded.
        EXPECT_TRUE(controller);
        return controller;
    }

    std::string log() const { return capture_->text(); }

    // Ticks until `done` holds; false if it never does.
    template <class Done>
    bool tick_until(UpdateController& checker, Done done) {
        // update() is called about once per millisecond until done holds or kHangGuard passes.
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (std::chrono::steady_clock::now() < deadline) {
            checker.update();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    bool tick_until_offered(UpdateController& checker) {
        return tick_until(checker, [&] { return checker.get_prompt_app_version().has_value(); });
    }

    // `from`: where in the log to start looking.
    bool tick_until_logged(UpdateController& checker, const std::string& line,
                           std::size_t from = 0) {
        // Only text logged at or after from counts, so a line left by an earlier case cannot
        // satisfy a later one.
        return tick_until(checker, [&] { return log().find(line, from) != std::string::npos; });
    }

    std::size_t count_in_log(std::string_view text) const {
        const std::string all = log();
        std::size_t count = 0;
        // Searching again from at + 1 means overlapping occurrences are counted too.
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    // Checks one answer after another (a new check once the previous one is done)
    // until `offer` is offered; nothing may be offered before it.
    void check_until_offered(UpdateController& checker, std::string_view current,
                             const std::string& offer) {
        // Starting a new check on every pass is harmless while one is pending, since a second
        // start then sends nothing. A failing ASSERT_FALSE only returns from this helper, so the
        // calling test goes on.
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (std::chrono::steady_clock::now() < deadline) {
            checker.update();
            auto offered = checker.get_prompt_app_version();
            if (offered == offer) {
                return;
            }
            ASSERT_FALSE(offered) << "offered " << *offered;
            checker.start_check_process(config_, current, "b1");
            std::this_thread::sleep_for(1ms);
        }
        FAIL() << offer << " was never offered";
    }

    static std::string releases(const std::vector<std::string>& versions) {
        std::string body = "[";
        for (const std::string& v : versions) {
            // A comma is written only once something follows the opening bracket: {"1.0.0",
            // "2.0.0"} gives [{"version":"1.0.0","notes":"x"},{"version":"2.0.0","notes":"x"}].
            body += (body.size() > 1 ? "," : "") + std::string(R"({"version":")") + v +
                    R"(","notes":"x"})";
        }
        return http(200, body + "]");
    }

    dovren::testing_files::TempDir dir_;
    std::string config_;
    std::optional<StdoutCapture> capture_;
    std::optional<LoopbackServer> server_;
};

TEST_F(UpdateCheck, OffersTheNewestVersionAndSendsCurrentVersionAndBuild) {
    auto& server = serve({releases({"1.1.0", "1.3.0", "1.2.5"})});
    auto c = checker();
    c->start_check_process(config_, "1.2.0", "8ea668d+dirty");
    // Straight after the start nothing is offered yet, because update() has not run.
    EXPECT_FALSE(c->get_prompt_app_version());
    ASSERT_TRUE(tick_until_offered(*c));
    // The highest of the unordered list is chosen, not the last one listed. The "+" in the build
    // is percent-encoded as %2B in the query.
    EXPECT_EQ(c->get_prompt_app_version(), "1.3.0");
    EXPECT_EQ(server.request_lines(),
              std::vector<std::string>{
                  "GET /releases/Morvane?version=1.2.0&build=8ea668d%2Bdirty HTTP/1.1"});
    // No configuration file yet is the normal case of a first start: no error.
    EXPECT_EQ(log().find("[ERROR]"), std::string::npos);
}

TEST_F(UpdateCheck, IgnoredVersionIsNotOfferedUntilANewerOneAppears) {
    // The first request offers 1.3.0, which is then ignored, and the second offers 1.3.1. The
    // second checker reads the ignored 1.3.0 from the file, so the third answer offers nothing and
    // it keeps checking until the fourth answer, 1.3.1, which repeats for any later request.
    serve({releases({"1.1.0", "1.3.0", "1.2.5"}), releases({"1.3.1"}), releases({"1.3.0"}),
           releases({"1.3.1"})});
    auto first = checker();
    first->start_check_process(config_, "1.2.0", "b1");
    ASSERT_TRUE(tick_until_offered(*first));
    ASSERT_EQ(first->get_prompt_app_version(), "1.3.0");

    // Ignoring creates the missing config folder and writes the file.
    first->ignore_latest_version(config_);  // its folder does not exist yet
    EXPECT_FALSE(first->get_prompt_app_version());
    std::ifstream file(config_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              "{\n  \"ignore_version\": \"1.3.0\"\n}");

    first->start_check_process(config_, "1.2.0", "b1");
    ASSERT_TRUE(tick_until_offered(*first));
    EXPECT_EQ(first->get_prompt_app_version(), "1.3.1");

    // A later run reads the choice from the file.
    auto second = checker();
    check_until_offered(*second, "1.2.0", "1.3.1");
    // The missing file of the first read is no error, and nothing else failed.
    EXPECT_EQ(count_in_log("[ERROR]"), 0u);
}

TEST_F(UpdateCheck, APreReleaseOfTheCurrentVersionIsNotOffered) {
    serve({releases({"1.3.0-beta.1", "1.2.9"}), releases({"1.3.1-rc.1"})});
    auto c = checker();
    // With current version 1.3.0 the first answer offers nothing: 1.3.0-beta.1 ranks below 1.3.0
    // and 1.2.9 is older. The next answer's 1.3.1-rc.1 ranks above it and is offered.
    check_until_offered(*c, "1.3.0", "1.3.1-rc.1");
}

TEST_F(UpdateCheck, SecondStartWhileARequestIsPendingSendsNothing) {
    // Had the second start sent a request, the checker would wait for its answer, 1.4.0.
    auto& server = serve({releases({"1.3.0"}), releases({"1.4.0"})});
    auto c = checker();
    c->start_check_process(config_, "1.2.0", "b1");
    c->start_check_process(config_, "1.2.0", "b1");
    ASSERT_TRUE(tick_until_offered(*c));
    EXPECT_EQ(c->get_prompt_app_version(), "1.3.0");
    EXPECT_EQ(server.request_lines().size(), 1u);
}

TEST_F(UpdateCheck, UnusableAnswersAreLoggedAndOfferNothing) {
    const std::string prefix = "[ERROR] failed to get latest app version ";
    struct Case {
        const char* name;
        std::string answer;
        std::string expected_log;  // the whole line when the text is ours
    };
    // The too-large body is 5 MiB of spaces inside brackets, above the 4194304-byte limit. For the
    // JSON library's own messages only the start of the line is compared.
    const Case cases[] = {
        {"empty list", http(200, "[]"), prefix + "invalid max item to empty list\n"},
        {"not JSON", http(200, "<html>maintenance</html>"), prefix + "[json.exception.parse_error"},
        {"not an array", http(200, R"({"version":"9.0.0"})"),
         prefix + "the answer is not a JSON array\n"},
        {"no version", http(200, R"([{"version":"9.0.0"},{"name":"9.1.0"}])"),
         prefix + "a release has no string 'version'\n"},
        {"bad version", http(200, R"([{"version":"9.0.0"},{"version":"9.1"}])"),
         prefix + "invalid semantic version '9.1': expected MAJOR.MINOR.PATCH\n"},
        {"not text", http(200, "[{\"version\":\"9.0.0\xff\"}]"), prefix + "[json.exception"},
        {"error status", http(500, R"([{"version":"9.0.0"}])"),
         prefix + "the server answered with HTTP status 500\n"},
        {"not found", http(404, ""), prefix + "the server answered with HTTP status 404\n"},
        {"too large", http(200, "[" + std::string(5 * 1024 * 1024, ' ') + "]"),
         prefix + "the response is larger than 4194304 bytes\n"},
    };
    // One server answers the cases in turn; the checker starts afresh after each failure.
    std::vector<std::optional<std::string>> answers;
    // Answers are queued in case order; this relies on each start sending exactly one request once
    // the previous check has failed.
    for (const Case& test : cases) {
        answers.emplace_back(test.answer);
    }
    serve(answers);
    auto c = checker();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starting at the log's current length ignores the lines of the cases before.
        const std::size_t from = log().size();
        c->start_check_process(config_, "1.2.0", "b1");
        ASSERT_TRUE(tick_until_logged(*c, test.expected_log, from));
        EXPECT_FALSE(c->get_prompt_app_version());
    }
}

TEST_F(UpdateCheck, SilentServerEndsInATimeoutNotAHang) {
    auto& server = serve({std::nullopt});
    // Every request gets no answer, because the one absent answer repeats. With 1 s limits the
    // check has to end in a timeout well inside kHangGuard.
    auto c = checker({.connect = 1000ms, .total = 1000ms});
    c->start_check_process(config_, "1.2.0", "b1");
    ASSERT_TRUE(tick_until_logged(*c, "[ERROR] failed to get latest app version "));
    EXPECT_NE(log().find("timed out"), std::string::npos);
    EXPECT_FALSE(c->get_prompt_app_version());
    // The timeout must also close the connection, which the server sees as the client giving up.
    EXPECT_TRUE(server.wait_for_client_to_close());

    // The worker is free again for the next check.
    c->start_check_process(config_, "1.2.0", "b1");
    // A second request arriving shows that a new check can start after the timeout.
    EXPECT_TRUE(server.wait_for_requests(2));
}

TEST_F(UpdateCheck, DestroyingTheCheckerWhileARequestIsInFlightIsSafe) {
    auto& server = serve({std::nullopt});
    auto c = checker({.connect = 1000ms, .total = 1000ms});
    c->start_check_process(config_, "1.2.0", "b1");
    // Waiting for the request makes sure the checker is destroyed while the request is really in
    // flight.
    ASSERT_TRUE(server.wait_for_requests(1));
    c.reset();  // does not wait for the worker
    // The worker gives the request up and so closes the connection.
    EXPECT_TRUE(server.wait_for_client_to_close());
}

TEST_F(UpdateCheck, InvalidCurrentVersionOrConfigurationIsLogged) {
    auto& server = serve({releases({"1.3.0"})});
    fs::create_directories(fs::path(config_).parent_path());
    std::ofstream(config_) << R"({"ignore_version": "1.3"})";
    auto c = checker();
    // The invalid current version "1.2" is logged at once, without any tick, and sends no request:
    // the only request recorded is the later one for 1.2.0.
    c->start_check_process(config_, "1.2", "b1");
    EXPECT_NE(log().find("[ERROR] failed to parse current app version invalid semantic version "
                         "'1.2': expected MAJOR.MINOR.PATCH\n"),
              std::string::npos);
    c->start_check_process(config_, "1.2.0", "b1");
    // The invalid ignored version is logged and then disregarded, so 1.3.0 is still offered.
    EXPECT_NE(log().find("[ERROR] failed to set ignore app version invalid semantic version "
                         "'1.3': expected MAJOR.MINOR.PATCH\n"),
              std::string::npos);
    ASSERT_TRUE(tick_until_offered(*c));
    EXPECT_EQ(c->get_prompt_app_version(), "1.3.0");
    ASSERT_EQ(server.request_lines().size(), 1u);
    EXPECT_NE(server.request_lines()[0].find("version=1.2.0&"), std::string::npos);
}

TEST_F(UpdateCheck, IgnoringKeepsTheChoiceInMemoryWhenTheFileCannotBeWritten) {
    serve({releases({"1.3.0"})});
    auto c = checker();
    // Nothing has been offered yet, so there is nothing to ignore and no file is written.
    c->ignore_latest_version(config_);  // nothing known yet: nothing written
    EXPECT_FALSE(fs::exists(config_));

    c->start_check_process(config_, "1.2.0", "b1");
    ASSERT_TRUE(tick_until_offered(*c));
    // A bare file name has no parent folder, so saving fails, yet the offer is still dropped in
    // memory and no file appears in the working folder.
    c->ignore_latest_version("morvane.config");
    EXPECT_NE(log().find("[ERROR] failed to save ignore version unable to get parent dir of "
                         "'morvane.config'\n"),
              std::string::npos);
    EXPECT_FALSE(c->get_prompt_app_version());
    EXPECT_FALSE(fs::exists("morvane.config"));
}

// ---------------------------------------------------------------------------
// The same through the C interface

using dovren::testing_files::Controller;
using dovren::testing_files::take;

TEST_F(UpdateCheck, CInterfaceIgnoresInvalidUtf8AndNullHandles) {
    auto& server = serve({releases({"2.0.0"})});
    Controller owner(dovren_controller_create());
    DovrenController* c = owner.get();
    const std::string config = config_;
    const char* bad = "\xc3\x28";

    // A null handle gives an empty string, and the calls after it do nothing.
    EXPECT_EQ(take(dovren_controller_get_prompt_app_version(nullptr)), "");
    dovren_controller_start_check_version_process(nullptr, config.c_str(), "1.0.0", "b1");
    dovren_controller_ignore_latest_app_version(nullptr, config.c_str());
    dovren_controller_update(nullptr);

    // Each of the three starts with bad in one argument sends nothing: the only request the server
    // records is the one with build b2.
    dovren_controller_start_check_version_process(c, bad, "1.0.0", "b1");
    dovren_controller_start_check_version_process(c, config.c_str(), bad, "b1");
    dovren_controller_start_check_version_process(c, config.c_str(), "1.0.0", bad);
    dovren_controller_start_check_version_process(c, config.c_str(), "1.0.0", "b2");
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    // take releases each returned string; the loop ends once a version is offered or kHangGuard
    // passes.
    while (take(dovren_controller_get_prompt_app_version(c)).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        dovren_controller_update(c);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(take(dovren_controller_get_prompt_app_version(c)), "2.0.0");
    EXPECT_EQ(server.request_lines(),
              std::vector<std::string>{"GET /releases/Morvane?version=1.0.0&build=b2 HTTP/1.1"});

    // A bad path leaves the offer in place; the valid path clears it and writes the configuration
    // file.
    dovren_controller_ignore_latest_app_version(c, bad);
    EXPECT_EQ(take(dovren_controller_get_prompt_app_version(c)), "2.0.0");
    dovren_controller_ignore_latest_app_version(c, config.c_str());
    EXPECT_EQ(take(dovren_controller_get_prompt_app_version(c)), "");
    EXPECT_TRUE(fs::exists(config));
}

}  // namespace
}  // namespace dovren
