// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace dovren {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Empty text is not numeric, so an empty identifier is never taken for a number.
bool is_numeric(std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), is_digit);
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// One of the three numbers of the version core; answers the error text on failure.
std::optional<std::string> parse_number(std::string_view part, const char* name,
                                        std::uint64_t& value) {
    if (!is_numeric(part)) {
        return std::string(name) + " version " + quoted(part) + " is not a number";
    }
    // Zero itself is allowed, but "01" is not.
    if (part.size() > 1 && part.front() == '0') {
        return std::string(name) + " version " + quoted(part) + " has a leading zero";
    }
    // from_chars reports a value past the uint64 range, such as 18446744073709551616, as out of
    // range, which becomes the "too large" message.
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) {
        return std::string(name) + " version " + quoted(part) + " is too large";
    }
    return std::nullopt;
}

// Dot-separated identifiers; numeric pre-release identifiers may not have leading zeros.
std::optional<std::string> parse_identifiers(std::string_view text, bool pre_release,
                                             std::vector<std::string>& out) {
    const char* what = pre_release ? "pre-release" : "build metadata";
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view identifier = text.substr(0, dot);
        // An empty identifier fails; it comes from a leading, trailing or doubled dot, or from
        // nothing after the separator.
        if (identifier.empty()) {
            return std::string("empty ") + what + " identifier";
        }
        if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) {
            return std::string("invalid character in ") + what + " identifier " +
                   quoted(identifier);
        }
        // Leading zeros are rejected only in pre-release identifiers; build metadata keeps "001"
        // as written.
        if (pre_release && is_numeric(identifier) && identifier.size() > 1 &&
            identifier.front() == '0') {
            return "numeric pre-release identifier " + quoted(identifier) + " has a leading zero";
        }
        out.emplace_back(identifier);
        // The last identifier has no dot after it: "rc.1" yields "rc", then "1".
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        text.remove_prefix(dot + 1);
    }
}

// Numeric identifiers compare by value (of any length), then as text so that
// "01" and "1" in build metadata stay distinct; numeric ones sort before others,
// which compare as ASCII text.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        // Numbers of any length compare without overflow. After stripping leading zeros, a longer
        // digit string is the larger number, and equal lengths compare digit by digit. "0" and
        // "00" both strip to empty and tie on value.
        auto strip = [](std::string_view s) {
            const std::size_t first = s.find_first_not_of('0');
            return first == std::string_view::npos ? std::string_view() : s.substr(first);
        };
        const std::string_view a_value = strip(a);
        const std::string_view b_value = strip(b);
        if (auto c = a_value.size() <=> b_value.size(); c != 0) {
            return c;
        }
        if (auto c = a_value <=> b_value; c != 0) {
            return c;
        }
        // Equal values fall back to the raw text, so "01" sorts before "1".
        return a <=> b;
    }
    if (a_numeric != b_numeric) {
        // A purely numeric identifier sorts before any identifier with a letter or '-', e.g. "1"
        // before "alpha".
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a <=> b;
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto c = compare_identifier(a[i], b[i]); c != 0) {
            return c;
        }
    }
    // When one list is a prefix of the other, the shorter comes first: "alpha" before "alpha.1".
    return a.size() <=> b.size();
}

std::string joined(const std::vector<std::string>& identifiers) {
    std::string text;
    for (const std::string& identifier : identifiers) {
        if (!text.empty()) {
            text += '.';
        }
        text += identifier;
    }
    return text;
}

}  // namespace

SemanticVersion::SemanticVersion(std::uint64_t major, std::uint64_t minor, std::uint64_t patch,
                                 std::vector<std::string> pre_release,
                                 std::vector<std::string> build)
    : major_(major),
      minor_(minor),
      patch_(patch),
      pre_release_(std::move(pre_release)),
      build_(std::move(build)) {}

SemanticVersionParse SemanticVersion::parse(std::string_view text) {
    SemanticVersionParse result;
    // Every error is prefixed with the whole input, and result keeps no version.
    auto fail = [&](const std::string& error) {
        result.error = "invalid semantic version " + quoted(text) + ": " + error;
        return result;
    };
    if (text.empty()) {
        return fail("empty text");
    }
    std::string_view rest = text;
    std::vector<std::string> build;
    // Build metadata is cut off first because it may itself contain '-'. The first '-' left then
    // starts the pre-release, since a valid core holds only digits and dots.
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        if (auto error = parse_identifiers(rest.substr(plus + 1), false, build)) {
            return fail(*error);
        }
        rest = rest.substr(0, plus);
    }
    std::vector<std::string> pre_release;
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        if (auto error = parse_identifiers(rest.substr(dash + 1), true, pre_release)) {
            return fail(*error);
        }
        rest = rest.substr(0, dash);
    }
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) {
            return fail("expected MAJOR.MINOR.PATCH");
        }
        parts[i] = rest.substr(0, dot);
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view();
    }
    std::uint64_t numbers[3] = {};
    const char* names[3] = {"major", "minor", "patch"};
    for (int i = 0; i < 3; ++i) {
        // Each part is checked in order, so the first bad part names the error: "1.x.3" reports
        // the minor version.
        if (auto error = parse_number(parts[i], names[i], numbers[i])) {
            return fail(*error);
        }
    }
    result.version.emplace(numbers[0], numbers[1], numbers[2], std::move(pre_release),
                           std::move(build));
    return result;
}

// Identifiers are rejoined with dots, so for valid input, to_string after parse gives back the
// same text.
std::string SemanticVersion::to_string() const {
    std::string text =
        std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
    if (!pre_release_.empty()) {
        text += "-" + joined(pre_release_);
    }
    if (!build_.empty()) {
        text += "+" + joined(build_);
    }
    return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    // The first differing field decides, in the order major, minor, patch, pre-release, build.
    if (auto c = a.major_ <=> b.major_; c != 0) {
        return c;
    }
    if (auto c = a.minor_ <=> b.minor_; c != 0) {
        return c;
    }
    if (auto c = a.patch_ <=> b.patch_; c != 0) {
        return c;
    }
    // A pre-release comes before its release.
    if (a.pre_release_.empty() != b.pre_release_.empty()) {
        // For example, 1.0.0-rc.1 sorts before 1.0.0.
        return a.pre_release_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    // Two pre-releases compare identifier by identifier: 1.0.0-alpha < 1.0.0-alpha.1 < 1.0.0-beta.
    if (auto c = compare_identifiers(a.pre_release_, b.pre_release_); c != 0) {
        return c;
    }
    // Build metadata does not count for precedence; it only breaks the last tie,
    // and a version without it comes first.
    if (a.build_.empty() != b.build_.empty()) {
        return a.build_.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Two build lists compare the same way as pre-release lists, so 1.0.0+b.1 < 1.0.0+b.2.
    return compare_identifiers(a.build_, b.build_);
}

}  // namespace dovren
