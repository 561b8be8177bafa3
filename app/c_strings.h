/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>
#include <string>

namespace quorvin::marnic {

// Converts a NUL-terminated UTF-8 string that the model or engine library
// returned as an owned copy, then hands it back to that library's `release`
// (e.g. dovren_c_string_release): each owned string is freed exactly once, by
// the allocator that made it. Null gives an empty string and releases nothing.
QString q_string_from_owning_c_string(char* text, void (*release)(char*));

// Text going into the libraries is UTF-8; pass `.c_str()` of the result.
std::string to_utf8(const QString& text);

}  // namespace quorvin::marnic
