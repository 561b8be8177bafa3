/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// The libraries log to standard output, one line per event, "[LEVEL] what
// happened". The application's log and the tests read these lines as they come.

#include <concepts>
#include <cstdio>
#include <string_view>

namespace morvane {

namespace log_line_detail {

inline void write(std::FILE* out, std::string_view piece) noexcept {
    std::fwrite(piece.data(), 1, piece.size(), out);
}

}  // namespace log_line_detail

template <class Piece>
concept LogLinePiece = std::convertible_to<const Piece&, std::string_view>;

// Writes `pieces` one after another and a newline to standard output, and flushes
// the line, so that it is there even when the process dies right after. A line
// is written whole while other threads log too.
template <LogLinePiece... Pieces>
void log_line(const Pieces&... pieces) noexcept {
    std::FILE* const out = stdout;
    ::flockfile(out);
    (log_line_detail::write(out, pieces), ...);
    std::fputc('\n', out);
    std::fflush(out);
    ::funlockfile(out);
}

}  // namespace morvane
