/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// Helpers shared by the C interface: argument checking, owned strings, and the
// guard that keeps exceptions from crossing into C.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "controllers/project_controller.h"
#include "controllers/recent_project_controller.h"
#include "dovren.h"
#include "morvane/c_guard.h"
#include "morvane/owned_c_string.h"
#include "morvane/utf8.h"

namespace dovren {
class UpdateController;
}

struct DovrenController {
    DovrenController();
    ~DovrenController();

    dovren::ProjectController project;
    dovren::RecentProjectController recent_files;
    // Absent when its worker thread could not be started; its functions then do nothing.
    std::unique_ptr<dovren::UpdateController> update_checker;
};

struct DovrenU64Vector {
    std::vector<std::uint64_t> values;
};

namespace dovren::capi {

// A C string argument as UTF-8; absent for a null pointer or invalid UTF-8.
inline std::optional<std::string> utf8_arg(const char* text) {
    const std::optional<std::string_view> view = morvane::utf8_view(text);
    if (!view) {
        return std::nullopt;
    }
    return std::string(*view);
}

// Strings handed to C come from malloc; dovren_c_string_release frees them.
using CStringAllocation = morvane::MallocCString;

// A copy for the caller, released by dovren_c_string_release; empty when the text
// holds a NUL (it could not be read back whole); null only when memory runs out.
inline char* owned_c_string(std::string_view text) noexcept {
    return morvane::owned_c_string<CStringAllocation>(text);
}

inline std::uint64_t id_or_absent(const auto& optional_id) {
    return optional_id ? optional_id->get() : kAbsentId;
}
inline std::int64_t signed_index_or_none(const std::optional<std::size_t>& index) {
    return index ? static_cast<std::int64_t>(*index) : -1;
}

// Times the model would store must be finite: a project file cannot hold NaN or
// infinity, so a project holding one could be saved but never loaded again.
// Calls with such a time are ignored.
template <class... Values>
bool all_finite(Values... values) {
    return (std::isfinite(values) && ...);
}

void log_unexpected(const char* function, const char* what) noexcept;

// Runs f and answers its result; any exception becomes one log line and `neutral`.
template <class R, class F>
R guarded(const char* function, R neutral, F&& f) noexcept {
    return morvane::guarded(neutral, std::forward<F>(f), [function](const char* what) {
        log_unexpected(function, what != nullptr ? what : "unknown exception");
    });
}

template <class F>
void guarded_void(const char* function, F&& f) noexcept {
    morvane::guarded_void(std::forward<F>(f), [function](const char* what) {
        log_unexpected(function, what != nullptr ? what : "unknown exception");
    });
}

// The body of a C function over a handle: a null handle or an exception answers
// `neutral`; otherwise f(the handle's object). Arguments are converted inside f,
// so nothing they throw reaches C either.
template <class R, class F>
R with_handle(DovrenController* controller, R neutral, F&& f,
              const char* where = __builtin_FUNCTION()) noexcept {
    if (controller == nullptr) {
        return neutral;
    }
    return guarded(where, neutral, [&]() -> R { return f(*controller); });
}

template <class F>
void with_handle_void(DovrenController* controller, F&& f,
                      const char* where = __builtin_FUNCTION()) noexcept {
    if (controller == nullptr) {
        return;
    }
    guarded_void(where, [&] { f(*controller); });
}

// The same over the handle's project controller.
template <class R, class F>
R with_controller(DovrenController* controller, R neutral, F&& f,
                  const char* where = __builtin_FUNCTION()) noexcept {
    return with_handle(
        controller, neutral, [&](DovrenController& c) -> R { return f(c.project); }, where);
}

template <class F>
void with_controller_void(DovrenController* controller, F&& f,
                          const char* where = __builtin_FUNCTION()) noexcept {
    with_handle_void(
        controller, [&](DovrenController& c) { f(c.project); }, where);
}

}  // namespace dovren::capi
