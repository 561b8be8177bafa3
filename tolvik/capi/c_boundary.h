/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "morvane/c_guard.h"
#include "morvane/log_line.h"
#include "morvane/owned_c_string.h"
#include "morvane/utf8.h"

namespace tolvik::capi {

// Runs `body` and turns any escaping exception into a log line and `fallback`:
// nothing crosses the C boundary.
template <class Result, class Body>
Result guarded(const char* function, Result fallback, Body&& body) noexcept {
    return morvane::guarded(fallback, std::forward<Body>(body), [function](const char* what) {
        if (what != nullptr) {
            morvane::log_line("[ERROR] ", function, " failed: ", what);
        } else {
            morvane::log_line("[ERROR] ", function, " failed");
        }
    });
}

template <class Body>
void guarded_void(const char* function, Body&& body) noexcept {
    guarded<int>(function, 0, [&] {
        body();
        return 0;
    });
}

// The text of a C string, or nothing when it is null or not valid UTF-8.
using morvane::utf8_view;
// The text of a C string; null and invalid UTF-8 give the empty string.
using morvane::utf8_or_empty;

// Strings handed to C come from new[]; tolvik_c_string_release and the release
// functions of the records that hold strings delete[] them.
using CStringAllocation = morvane::NewArrayCString;

// A new NUL-terminated copy for the caller (released with tolvik_c_string_release).
// A string containing a NUL byte is delivered as the empty string.
inline char* owned_c_string(std::string_view text) {
    return morvane::owned_c_string<CStringAllocation>(text);
}

}  // namespace tolvik::capi
