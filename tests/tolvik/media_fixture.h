/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"

namespace tolvik::test {

// The full path of an external program, or empty.
inline std::string find_tool(const std::string& name) {
    if (name.starts_with('/'))
        return access(name.c_str(), X_OK) == 0 ? name : std::string{};
    const char* env = std::getenv("PATH");
    std::string paths = env != nullptr ? env : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::filesystem::path candidate =
            std::filesystem::path(paths.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// Runs a shell command through a named tool and returns its standard output; a
// missing tool or a failing command fails the test.
inline std::string run_tool(const std::string& tool, const std::string& arguments) {
    const std::string path = find_tool(tool);
    if (path.empty()) {
        ADD_FAILURE() << "this test needs '" << tool << "' on the PATH";
        return {};
    }
    const std::string command = path + " " + arguments;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

inline void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An update with every payload decoded.
// A WAV file's samples as 16-bit integers, interleaved, and its format in `info`
// (zero frames when the file cannot be read).
inline std::vector<short> read_pcm16(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Polls every 2 ms until an update of `type` arrives (or 60 s pass: an export
// measured and written twice from an MP3 takes a good part of that under the
// sanitizers on a busy machine); returns every update seen, the awaited one last
// (after a timeout, a failure and a placeholder).
inline std::vector<Update> poll_until(TolvikAudioEngine* engine, std::uint32_t type,
                                      const std::function<void()>& between = {}) {
    std::vector<Update> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const Update& u : poll(engine)) {
            seen.push_back(u);
            if (u.type == type)
                return seen;
        }
        if (between)
            between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no update " << type << " within 60 s";
    // Never empty, so callers may look at the last update: this one matches nothing.
    seen.push_back(Update{});
    seen.back().type = ~std::uint32_t{0};
    return seen;
}

inline std::size_t count_of(const std::vector<Update>& updates, std::uint32_t type) {
    std::size_t n = 0;
    for (const Update& u : updates)
        n += u.type == type ? 1 : 0;
    return n;
}

}  // namespace tolvik::test
