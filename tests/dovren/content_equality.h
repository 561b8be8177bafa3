/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "models/data_source.h"

namespace dovren {

// Everything the user can see or save. The per-track clip lists are compared as
// sets: an undone delete appends the clip again, and those lists are in arrival
// order. The id counter is left out: ids are never given back.
inline void expect_same_content(const DataSource& a, const DataSource& b) {
    EXPECT_EQ(a.project(), b.project());
    EXPECT_EQ(a.tracks(), b.tracks());
    EXPECT_EQ(a.clips(), b.clips());
    EXPECT_EQ(a.chapters(), b.chapters());
    EXPECT_EQ(a.plugin_slots(), b.plugin_slots());
    EXPECT_EQ(a.track_order(), b.track_order());
    EXPECT_EQ(a.track_id_index(), b.track_id_index());
    EXPECT_EQ(a.chapter_order(), b.chapter_order());
    auto sorted_lists = [](const DataSource& ds) {
        std::map<TrackId, std::vector<ClipId>> lists;
        for (const auto& [track, ids] : ds.track_clip_map()) {
            if (!ids.empty()) {
                auto& sorted = lists[track] = ids;
                std::sort(sorted.begin(), sorted.end());
            }
        }
        return lists;
    };
    EXPECT_EQ(sorted_lists(a), sorted_lists(b));
}

}  // namespace dovren
