/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <string_view>

#include "models/ids.h"

namespace dovren {

// A chapter marker with a start time, a title and an editor selection flag.
// DataSource::reset_chapter_order sorts chapters by from_sec, putting NaN starts last and keeping
// ascending ids for equal starts.
class Chapter {
public:
    Chapter(ChapterId id, double from_sec) : id_(id), from_sec_(from_sec) {}

    ChapterId id() const { return id_; }

    std::string_view title() const { return title_; }
    void set_title(std::string title) { title_ = std::move(title); }

    double from_sec() const { return from_sec_; }
    void set_from_sec(double from_sec) { from_sec_ = from_sec; }

    bool is_selected() const { return is_selected_; }
    void set_selected(bool selected) { is_selected_ = selected; }

    // Only the selection is editor state, so clearing it is the whole reset; the title and start
    // time stay.
    void reset_status() { is_selected_ = false; }

    // Compares the selection flag too, so two chapters differing only in selection are unequal.
    friend bool operator==(const Chapter&, const Chapter&) = default;

private:
    ChapterId id_;
    std::string title_ = "Untitled Chapter";
    double from_sec_;
    bool is_selected_ = false;
};

}  // namespace dovren
