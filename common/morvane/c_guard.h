/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// The body of every function of a C interface runs under a guard: an exception
// that reached C would end the application, so one that escapes is reported and
// the function answers a neutral value instead. Each library words the report
// itself (its log lines are read by people and compared by tests).

#include <exception>
#include <utility>

namespace morvane {

namespace c_guard_detail {

template <class Report>
void report_escaped(Report& report, const char* what) noexcept {
    try {
        report(what);
    } catch (...) {
        // A report that fails itself has nothing left to tell.
    }
}

}  // namespace c_guard_detail

// Runs `body` and answers its result. An exception escaping it goes to
// `report(what)`, with its what() or null for one that is no std::exception, and
// `fallback` is answered.
template <class Result, class Body, class Report>
Result guarded(Result fallback, Body&& body, Report&& report) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        c_guard_detail::report_escaped(report, error.what());
    } catch (...) {
        c_guard_detail::report_escaped(report, nullptr);
    }
    return fallback;
}

// The same for a body without a result.
template <class Body, class Report>
void guarded_void(Body&& body, Report&& report) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        c_guard_detail::report_escaped(report, error.what());
    } catch (...) {
        c_guard_detail::report_escaped(report, nullptr);
    }
}

}  // namespace morvane
