// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/audio_buffer_id.h"

#include <cstdio>

namespace tolvik {

namespace {

// Components of a path: empty components (repeated or trailing separators) and
// "." anywhere but at the start carry no meaning.
std::string normalized_key(std::string_view path) {
    std::string key;
    // A leading separator becomes the key's first character, so "/a" and "a" stay different keys.
    const bool rooted = !path.empty() && path.front() == '/';
    if (rooted)
        key.push_back('/');
    bool first = true;
    std::size_t pos = 0;
    // The loop runs one step past the last separator so the text after it is visited too; pos then
    // becomes size + 1 and ends it. An empty path gives an empty key.
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string_view::npos)
            next = path.size();
        const std::string_view part = path.substr(pos, next - pos);
        // A "." survives only as the first non-empty component of an unrooted path: "./a/./b"
        // gives "./a/b" and "/./a" gives "/a". ".." is kept as written.
        const bool keep = !part.empty() && !(part == "." && (rooted || !first));
        if (keep) {
            if (!key.empty() && key.back() != '/')
                key.push_back('/');
            key.append(part);
        }
        if (!part.empty())
            first = false;
        pos = next + 1;
    }
    return key;
}

}  // namespace

// key_ is built from path_, not from the moved-from parameter; this works because path_ is
// declared first and so is initialized first.
AudioBufferId::AudioBufferId(std::string path)
    : path_(std::move(path)), key_(normalized_key(path_)) {}

std::string AudioBufferId::debug_string() const {
    return "AudioBufferId(" + quoted_debug(path_) + ")";
}

std::string quoted_debug(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace tolvik
