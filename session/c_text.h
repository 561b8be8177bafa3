/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>

#include "dovren.h"

namespace morvane::session {

// A string the model handed out, as text; the model's copy is given back.
inline std::string TakeModelString(char* owned) {
    std::string text = owned != nullptr ? owned : "";
    dovren_c_string_release(owned);
    return text;
}

// A C string the libraries may leave null (an update's unused field), as text.
inline std::string TextOf(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace morvane::session
