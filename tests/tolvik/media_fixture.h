#pragma once

#include <gtest/gtest.h>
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
    if (name.starts_with('/')) return access(name.c_str(), X_OK) == 0 ? name : std::string{};
    const char* env = std::getenv("PATH");
    std::string paths = env != nullptr ? env : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::filesystem::path candidate = std::filesystem::path(paths.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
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
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

inline void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An update with every payload decoded.
struct FullUpdate {
    std::uint32_t type = 0;
    std::string first;
    std::string second;
    double first_number = 0.0;
    double second_number = 0.0;
};

inline std::vector<FullUpdate> poll_full(TolvikAudioEngine* engine) {
    std::vector<FullUpdate> result;
    TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine);
    for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
        TolvikAudioEngineUpdate* r = tolvik_audio_engine_update_copy_at_index(updates, i);
        FullUpdate u{r->type, {}, {}, 0.0, 0.0};
        switch (r->type) {
            case 1: u.second = r->second.string; break;
            case 2: u.first = r->first.string; u.second_number = r->second.number; break;
            case 3: case 4: u.first = r->first.string; break;
            case 5: case 9: u.first = r->first.string; u.second = r->second.string; break;
            case 8: u.first_number = r->first.number; u.second_number = r->second.number; break;
            default: break;
        }
        tolvik_audio_engine_update_release(r);
        result.push_back(u);
    }
    tolvik_audio_engine_updates_release(updates);
    return result;
}

// Polls every 2 ms until an update of `type` arrives (or 20 s pass); returns every
// update seen, the awaited one last (after a timeout, a failure and a placeholder).
inline std::vector<FullUpdate> poll_until(TolvikAudioEngine* engine, std::uint32_t type,
                                          const std::function<void()>& between = {}) {
    std::vector<FullUpdate> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const FullUpdate& u : poll_full(engine)) {
            seen.push_back(u);
            if (u.type == type) return seen;
        }
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no update " << type << " within 20 s";
    // Never empty, so callers may look at the last update: this one matches nothing.
    seen.push_back(FullUpdate{});
    seen.back().type = ~std::uint32_t{0};
    return seen;
}

inline std::size_t count_of(const std::vector<FullUpdate>& updates, std::uint32_t type) {
    std::size_t n = 0;
    for (const FullUpdate& u : updates) n += u.type == type ? 1 : 0;
    return n;
}

}  // namespace tolvik::test
