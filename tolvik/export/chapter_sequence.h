/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

namespace tolvik {

struct Chapter {
    std::string title;
    double start_time = 0.0;
    double end_time = 0.0;
};

// Chapters as the caller adds them; ends are settled when an export starts.
class ChapterSequence {
public:
    void add_chapter(std::string title, double start_seconds) {
        chapters_.push_back({std::move(title), start_seconds, start_seconds});
    }
    const std::vector<Chapter>& chapters() const noexcept { return chapters_; }
    bool empty() const noexcept { return chapters_.empty(); }

    // Sorts by start (stable), drops chapters starting after `length` seconds (and
    // those without a start), and lets each end where the next begins; the last
    // ends at `length`.
    void finalize(double length);

private:
    std::vector<Chapter> chapters_;
};

}  // namespace tolvik
