/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>

#include "dovren.h"
#include "tolvik.h"

namespace morvane::session {

// A string the model handed out, as text; the model's copy is given back.
inline std::string TakeModelString(char* owned) {
    std::string text = owned != nullptr ? owned : "";
    dovren_c_string_release(owned);
    return text;
}

// The same for a string the engine handed out.
inline std::string TakeEngineString(char* owned) {
    std::string text = owned != nullptr ? owned : "";
    tolvik_c_string_release(owned);
    return text;
}

// A C string the libraries may leave null (an update's unused field), as text.
inline std::string TextOf(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace morvane::session
