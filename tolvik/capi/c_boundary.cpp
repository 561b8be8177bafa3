/*
 * Checks and copies text that crosses the C boundary. is_valid_utf8 walks a string one encoded
 * character at a time, and utf8_view accepts a C string only when it is non-null and passes that
 * check. utf8_or_empty turns a rejection into an empty view, and owned_c_string makes a new[] copy
 * with its own terminating NUL for the caller to free.
 */
#include "capi/c_boundary.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace tolvik::capi {

// Only shortest-form UTF-8 passes: lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and continuation bytes
// in lead position, fail at once. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte is at i + extra, so that index must lie inside the text; a
        // sequence cut off at the end fails.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::optional<std::string_view> utf8_view(const char* text) noexcept {
    if (text == nullptr) return std::nullopt;
    // The view ends at the first NUL, so it can never contain one.
    const std::string_view view(text);
    if (!is_valid_utf8(view)) return std::nullopt;
    return view;
}

std::string_view utf8_or_empty(const char* text) noexcept { return utf8_view(text).value_or(std::string_view{}); }

char* owned_c_string(std::string_view text) {
    // A C reader would stop at an inner NUL, so the whole text is replaced by the empty string.
    if (text.find('\0') != std::string_view::npos) text = {};
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace tolvik::capi
