/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// Text that comes in through a C interface is checked before it is used: paths,
// ids and titles are UTF-8, and a byte sequence that is not would end up in a
// project file or a log line that nothing can read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
constexpr bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The text of a C string; nothing when the pointer is null or the text is not
// valid UTF-8. The view points into `text`.
inline std::optional<std::string_view> utf8_view(const char* text) noexcept {
    if (text == nullptr)
        return std::nullopt;
    const std::string_view view(text);
    if (!is_valid_utf8(view))
        return std::nullopt;
    return view;
}

// The same, with the empty string for a null pointer or invalid UTF-8.
inline std::string_view utf8_or_empty(const char* text) noexcept {
    return utf8_view(text).value_or(std::string_view{});
}

}  // namespace morvane
