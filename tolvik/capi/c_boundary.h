#pragma once

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tolvik::capi {

// Runs `body` and turns any escaping exception into a log line and `fallback`:
// nothing crosses the C boundary.
template <class Result, class Body>
Result guarded(const char* function, Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stdout, "[ERROR] %s failed: %s\n", function, error.what());
    } catch (...) {
        std::fprintf(stdout, "[ERROR] %s failed\n", function);
    }
    std::fflush(stdout);
    return fallback;
}

template <class Body>
void guarded_void(const char* function, Body&& body) noexcept {
    guarded<int>(function, 0, [&] {
        body();
        return 0;
    });
}

bool is_valid_utf8(std::string_view text) noexcept;

// The text of a C string, or nothing when it is null or not valid UTF-8.
std::optional<std::string_view> utf8_view(const char* text) noexcept;
// The text of a C string; null and invalid UTF-8 give the empty string.
std::string_view utf8_or_empty(const char* text) noexcept;

// A new NUL-terminated copy for the caller (released with tolvik_c_string_release).
// A string containing a NUL byte is delivered as the empty string.
char* owned_c_string(std::string_view text);

}  // namespace tolvik::capi
