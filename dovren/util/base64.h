/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovren {

// Standard Base64 (RFC 4648 alphabet) with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
// Strict: only the standard alphabet, length a multiple of four, correct padding,
// and zero bits under the padding. Anything else is absent.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace dovren
