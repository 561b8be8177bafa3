/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovren {

struct SemanticVersionParse;

// A version in Semantic Versioning 2.0 syntax: MAJOR.MINOR.PATCH, an optional
// pre-release after "-" and optional build metadata after "+", both made of
// dot-separated identifiers.
class SemanticVersion {
public:
    SemanticVersion(std::uint64_t major, std::uint64_t minor, std::uint64_t patch,
                    std::vector<std::string> pre_release = {}, std::vector<std::string> build = {});

    // Strict: no surrounding spaces, no "v" prefix, no leading zeros in numbers.
    static SemanticVersionParse parse(std::string_view text);

    std::uint64_t major() const { return major_; }
    std::uint64_t minor() const { return minor_; }
    std::uint64_t patch() const { return patch_; }

    // The canonical text, e.g. "1.3.0-beta.1+exp.sha.5114f85".
    std::string to_string() const;

    // Precedence: the numbers, then the pre-release (a version with one is lower
    // than the same version without), then build metadata so that the order is
    // total: equal only when the texts are equal.
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) = default;

private:
    std::uint64_t major_;
    std::uint64_t minor_;
    std::uint64_t patch_;
    std::vector<std::string> pre_release_;
    std::vector<std::string> build_;
};

struct SemanticVersionParse {
    std::optional<SemanticVersion> version;
    std::string error;
};

}  // namespace dovren
