// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/json_chapters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tolvik {

namespace {

// A title is the user's text: JSON's own escaping, with bytes that are not UTF-8
// replaced (U+FFFD) so that the file stays valid JSON.
void append_json_string(std::string& out, const std::string& text) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string number_text(double value) {
    if (value == 0.0)
        return "0";  // also for -0.0, which JSON readers would keep as a negative zero
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error("failed to write chapters to '" + path + "': " + std::strerror(error));
}

}  // namespace

std::string json_chapters_text(const ChapterSequence& chapters) {
    std::string out = "{\n  \"version\": \"1.2.0\",\n  \"chapters\": [";
    bool first = true;
    for (const Chapter& chapter : chapters.chapters()) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"startTime\": " + number_text(chapter.start_time) + ", \"title\": ";
        append_json_string(out, chapter.title);
        out += "}";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string json_chapters_path(const std::string& audio_path) {
    std::filesystem::path path(audio_path);
    path.replace_extension(".chapters.json");
    return path.string();
}

void write_json_chapters(const std::string& audio_path, const ChapterSequence& chapters) {
    const std::string target = json_chapters_path(audio_path);
    const std::string text = json_chapters_text(chapters);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        fail(target, errno);
    // mkstemp makes the file readable by its owner only; the chapters are as
    // public as the audio beside them.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            fail(target, error);
        }
        written += static_cast<std::size_t>(n);
    }
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (synced != 0 || closed != 0) {
        const int error = synced != 0 ? synced : closed;
        ::unlink(temporary.c_str());
        fail(target, error);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, error);
    }
}

}  // namespace tolvik
