// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_text.h"

#include <cstdint>

namespace quorvin::marnic {
namespace {

// Escapes every control byte, space (the field separator), DEL and '%' itself; bytes 0x80 and
// above pass through unchanged, so UTF-8 text stays readable in the file.
bool NeedsEscape(unsigned char byte) {
    return byte <= ' ' || byte == 0x7f || byte == '%';
}

// Accepts both upper- and lower-case digits, though EncodeField writes only upper case; -1 marks a
// byte that is not a hex digit.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// Decodes one UTF-8 sequence at `at`; returns the code point and advances, or
// returns -1 (and advances one byte) for a malformed sequence.
std::int32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    std::int32_t point = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        point = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        point = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        point = lead & 0x07;
    } else {
        ++at;
        return -1;
    }
    // A lead byte whose sequence would run past the end of the text is treated as malformed, so no
    // byte beyond the view is read.
    if (at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xc0) != 0x80) {
            ++at;
            return -1;
        }
        point = (point << 6) | (next & 0x3f);
    }
    // Indexed by sequence length: a value below the smallest one its length is needed for is an
    // overlong encoding, e.g. C0 80 decodes to 0, which is below 0x80 and rejected; surrogates and
    // values past U+10FFFF are rejected as well.
    static constexpr std::int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        // On every failure only the lead byte is consumed, so the bytes after it are examined
        // again as possible starts of their own.
        ++at;
        return -1;
    }
    at += static_cast<std::size_t>(length);
    return point;
}

bool IsXmlChar(std::int32_t point) {
    return point == 0x9 || point == 0xa || point == 0xd || (point >= 0x20 && point <= 0xd7ff) ||
           (point >= 0xe000 && point <= 0xfffd) || (point >= 0x10000 && point <= 0x10ffff);
}

}  // namespace

std::string EncodeField(std::string_view text) {
    // "-" stands for the empty field because SplitFields drops empty fields; a literal "-" is
    // therefore escaped so that it reads back as itself.
    if (text.empty())
        return "-";
    if (text == "-")
        return "%2D";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            field += '%';
            // Example: a space (0x20) becomes "%20", a newline "%0A", '%' "%25".
            field += kDigits[byte >> 4];
            field += kDigits[byte & 0xf];
        } else {
            field += c;
        }
    }
    return field;
}

std::optional<std::string> DecodeField(std::string_view field) {
    if (field == "-")
        return std::string();
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte != '%') {
            // A bare byte that the encoder would have escaped means the field was not written by
            // EncodeField, so the field is rejected.
            if (NeedsEscape(byte))
                return std::nullopt;
            text += field[i];
            continue;
        }
        // A '%' needs two characters after it. Example: "%4" has size 2, i is 0, and 2 >= 2
        // rejects it.
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        // Runs of spaces, and leading or trailing spaces, give no empty fields; an empty line
        // gives none at all.
        if (stop > start)
            fields.push_back(line.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return fields;
}

std::string XmlSafeName(std::string_view utf8) {
    std::string name;
    name.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t from = at;
        const std::int32_t point = NextCodePoint(utf8, at);
        // Malformed bytes come back as -1 and are dropped, as are characters outside XML such as
        // U+FFFE.
        if (point == 0x9 || point == 0xa || point == 0xd)
            name += ' ';
        else if (point >= 0 && IsXmlChar(point))
            name.append(utf8.substr(from, at - from));
    }
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

bool IsXmlRepresentable(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const std::int32_t point = NextCodePoint(utf8, at);
        if (point < 0 || !IsXmlChar(point))
            return false;
    }
    return true;
}

std::string Utf8ReadAsLatin1Repaired(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    bool beyondAscii = false;
    for (std::size_t at = 0; at < utf8.size();) {
        // Example: "Î¼" decodes to U+00CE U+00BC, collecting bytes CE BC, which read as UTF-8 are
        // "μ".
        const std::int32_t point = NextCodePoint(utf8, at);
        // A character past U+00FF (or malformed text) was not made from single bytes.
        if (point < 0 || point > 0xff)
            return std::string(utf8);
        beyondAscii = beyondAscii || point >= 0x80;
        bytes += static_cast<char>(point);
    }
    // Plain ASCII reads the same either way, so it comes back as it is.
    if (!beyondAscii)
        return std::string(utf8);
    // The collected bytes must be valid UTF-8 themselves; in "Café", é yields the lone byte E9, a
    // three-byte lead with no continuation bytes, so the text is kept.
    for (std::size_t at = 0; at < bytes.size();) {
        if (NextCodePoint(bytes, at) < 0)
            return std::string(utf8);
    }
    return bytes;
}

}  // namespace quorvin::marnic
