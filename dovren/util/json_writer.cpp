// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace dovren {

// Indents by the number of open containers, two spaces each.
void JsonWriter::newline() {
    out_ += '\n';
    out_.append(has_elements_.size() * 2, ' ');
}

// A value right after a key stays on the key's line. Inside a container, every element after the
// first gets a comma, and each element starts its own indented line. At top level nothing is
// written first.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!has_elements_.empty()) {
        if (has_elements_.back()) {
            out_ += ',';
        }
        has_elements_.back() = true;
        newline();
    }
}

void JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    has_elements_.push_back(false);
}

// Popping before the newline puts the closing brace at the parent's indent. An empty container
// never wrote a newline, so it closes as "{}".
void JsonWriter::end_object() {
    const bool had = has_elements_.back();
    has_elements_.pop_back();
    if (had) {
        newline();
    }
    out_ += '}';
}

void JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    has_elements_.push_back(false);
}

void JsonWriter::end_array() {
    const bool had = has_elements_.back();
    has_elements_.pop_back();
    if (had) {
        newline();
    }
    out_ += ']';
}

void JsonWriter::key(std::string_view name) {
    before_value();
    write_string(name);
    out_ += ": ";
    // Marks that the next value belongs to this key, so before_value adds neither a comma nor a
    // line break.
    after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
    before_value();
    write_string(text);
}

void JsonWriter::write_string(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    // Plain stretches are appended in one go; only a quote, a backslash or a byte below 0x20 ends
    // a stretch. Bytes of 0x80 and above pass through unchanged.
    std::size_t run = 0;  // start of the stretch that needs no escaping
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out_.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
        }
    }
    out_.append(text.substr(run));
    out_ += '"';
}

void JsonWriter::value(double number) {
    before_value();
    // JSON has no NaN or infinity.
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    if (number == 0) {
        // Zero keeps its sign and a fraction so that it reads back as a double.
        out_ += std::signbit(number) ? "-0.0" : "0.0";
        return;
    }
    // The shortest digits that read back to the same double, then laid out as
    // fixed notation for moderate exponents and scientific otherwise.
    char buffer[64];
    // With no precision given, to_chars produces the shortest scientific digits that read back to
    // the same value.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    if (sci.front() == '-') {
        out_ += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    digits += sci[0];
    if (e > 1) {
        digits.append(sci.substr(2, e - 2));  // skip "d."
    }
    // For "1.2345e+03": digits are "12345" and the exponent is 3, so k = 5 and n = 4.
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first digit
    // Whole numbers: "1e+02" has k = 1 and n = 3, and becomes "100.0".
    if (k <= n && n <= 15) {
        out_ += digits;
        out_.append(static_cast<std::size_t>(n - k), '0');
        out_ += ".0";
    } else if (0 < n && n <= 15) {
        out_.append(digits, 0, static_cast<std::size_t>(n));
        out_ += '.';
        out_.append(digits, static_cast<std::size_t>(n));
    } else if (-4 < n && n <= 0) {
        out_ += "0.";
        out_.append(static_cast<std::size_t>(-n), '0');
        out_ += digits;
    } else {
        out_ += digits[0];
        if (k > 1) {
            out_ += '.';
            out_.append(digits, 1);
        }
        const int shown = n - 1;
        out_ += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        if (magnitude < 10) {
            out_ += '0';
        }
        out_ += std::to_string(magnitude);
    }
}

// 24 bytes hold the 20 digits of the largest uint64.
void JsonWriter::value(std::uint64_t number) {
    before_value();
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, end);
}

void JsonWriter::value(bool flag) {
    before_value();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

}  // namespace dovren
