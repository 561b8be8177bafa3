#pragma once

#include <string_view>

namespace sarnet {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace sarnet
