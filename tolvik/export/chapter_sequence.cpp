// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/chapter_sequence.h"

#include <algorithm>
#include <cmath>

namespace tolvik {

void ChapterSequence::finalize(double length) {
    // NaN fails every comparison, so a chapter without a start is dropped here explicitly; one
    // starting exactly at `length` stays and gets an empty span.
    std::erase_if(chapters_, [&](const Chapter& chapter) {
        return std::isnan(chapter.start_time) || chapter.start_time > length;
    });
    // The stable sort keeps chapters with equal starts in the order they were added.
    std::stable_sort(chapters_.begin(), chapters_.end(), [](const Chapter& a, const Chapter& b) {
        return a.start_time < b.start_time;
    });
    for (std::size_t i = 0; i < chapters_.size(); ++i) {
        // For example, starts 0 and 30 with a length of 90 give the ends 30 and 90.
        chapters_[i].end_time = i + 1 < chapters_.size() ? chapters_[i + 1].start_time : length;
    }
}

}  // namespace tolvik
