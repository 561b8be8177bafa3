/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvik {

// The name of an audio buffer: a file path, or "cache:///master". Ids compare as
// paths, component by component, so "a//b/" and "a/b" name the same buffer.
class AudioBufferId {
public:
    AudioBufferId() = default;
    explicit AudioBufferId(std::string path);

    const std::string& path() const noexcept { return path_; }
    // The comparison key: the components joined by single separators.
    const std::string& key() const noexcept { return key_; }
    bool operator==(const AudioBufferId& other) const noexcept { return key_ == other.key_; }

    // `AudioBufferId("path")`, as log lines show it.
    std::string debug_string() const;

private:
    std::string path_;
    std::string key_;
};

struct AudioBufferIdHash {
    std::size_t operator()(const AudioBufferId& id) const noexcept {
        return std::hash<std::string>{}(id.key());
    }
};

inline constexpr std::string_view kMasterCacheId = "cache:///master";

// A string in double quotes with quotes, backslashes and control characters escaped.
std::string quoted_debug(std::string_view text);

}  // namespace tolvik
