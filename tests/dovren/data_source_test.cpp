// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "models/data_source.h"

namespace dovren {
namespace {

// Builds a clip whose source region starts at 0 and lasts as long as the track region `where`, so
// the clip plays its source from the beginning; 100.0 is passed unchanged and both fades get
// default_fade_duration.
Clip make_clip(std::uint64_t id, std::uint64_t track, std::string source, AudioRegion where) {
    return Clip(ClipId(id), TrackId(track), std::move(source), 100.0,
                AudioRegion{0, where.duration()}, where, default_fade_duration,
                default_fade_duration);
}

// Checks the index invariants against the saved fields.
void expect_consistent(const DataSource& ds) {
    // The id-to-position index must hold exactly the tracks in track_order, and each id must map
    // back to its own position; for example, order [1, 3] needs the index {1→0, 3→1}.
    ASSERT_EQ(ds.track_id_index().size(), ds.track_order().size());
    for (std::size_t i = 0; i < ds.track_order().size(); ++i) {
        EXPECT_EQ(ds.track_id_index().at(ds.track_order()[i]), i);
    }
    // Every listed id must resolve to a clip stored under that same track, and the total number of
    // listed ids must equal clips().size(), so missing or extra entries in the per-track lists
    // show up as a count mismatch.
    std::size_t listed = 0;
    for (const auto& [track, ids] : ds.track_clip_map()) {
        for (ClipId id : ids) {
            ASSERT_TRUE(ds.get_clip(id));
            EXPECT_EQ(ds.get_clip(id)->get().track_id(), track);
            ++listed;
        }
    }
    EXPECT_EQ(listed, ds.clips().size());
    EXPECT_TRUE(ds.clip_region_index_is_consistent());
    EXPECT_EQ(ds.chapter_order().size(), ds.chapters().size());
}

// A default-constructed DataSource is a ready project at version 1 with a single track of id 1,
// which carries both the selected and armed flags.
TEST(DataSource, NewProjectHasOneSelectedArmedTrack) {
    DataSource ds;
    EXPECT_EQ(ds.version(), 1u);
    ASSERT_EQ(ds.track_order().size(), 1u);
    const Track& t = ds.get_track(TrackId(1))->get();
    EXPECT_TRUE(t.is_selected());
    EXPECT_TRUE(t.is_armed_for_recording());
    EXPECT_EQ(t.name(), "Untitled Track");
    EXPECT_EQ(ds.project(), Project());
    EXPECT_EQ(ds.get_next_clip_id(), ClipId(2));
    EXPECT_EQ(ds.get_next_track_id(), TrackId(3));
    expect_consistent(ds);
}

// Each case marks exactly one of three tracks as selected and armed, deletes one index, and then
// checks which of the two remaining tracks holds both flags; expected_holder is a position in the
// order after the deletion.
TEST(DataSource, DeletingTrackPassesFlagsToNeighbour) {
    struct Case {
        std::size_t flagged;  // index of the selected and armed track
        std::size_t deleted;
        std::optional<std::size_t> expected_holder;  // index after the deletion
    };
    // Trace of {1, 1, 1}: tracks [A, B, C] with B flagged; deleting B gives [A, C], and C, now at
    // index 1, must carry both flags.
    const Case cases[] = {
        {2, 2, 1},  // last track: flags go to the new last one
        {1, 1, 1},  // middle: the track that moves into the index
        {0, 0, 0},
        {0, 2, 0},  // deleting an unflagged track changes nothing
    };
    for (const auto& c : cases) {
        DataSource ds;
        // The default track sits at index 0, so these two inserts give three tracks in order.
        ds.add_track_at_index(Track(ds.get_next_track_id()), 1);
        ds.add_track_at_index(Track(ds.get_next_track_id()), 2);
        for (std::size_t i = 0; i < 3; ++i) {
            Track& t = ds.get_track_mut(ds.track_order()[i])->get();
            t.set_selected(i == c.flagged);
            t.set_armed_for_recording(i == c.flagged);
        }
        ASSERT_TRUE(ds.delete_track_at_index(c.deleted));
        for (std::size_t i = 0; i < 2; ++i) {
            const Track& t = ds.get_track(ds.track_order()[i])->get();
            EXPECT_EQ(t.is_selected(), c.expected_holder == i) << "case " << c.flagged;
            EXPECT_EQ(t.is_armed_for_recording(), c.expected_holder == i);
        }
        expect_consistent(ds);
    }
    // Deleting the only track is allowed and leaves no tracks at all; a second delete at index 0
    // must return false.
    DataSource only;
    ASSERT_TRUE(only.delete_track_at_index(0));
    EXPECT_TRUE(only.tracks().empty());
    EXPECT_FALSE(only.delete_track_at_index(0));  // out of range is refused, not undefined
}

// Deleting a track keeps its clips in clips() and in clips_of_track for the deleted id, so both
// source files are still listed by get_audio_buffer_list.
TEST(DataSource, DeletedTrackKeepsItsClipsAndFiles) {
    DataSource ds;
    TrackId second = ds.get_next_track_id();
    ds.add_track_at_index(Track(second), 1);
    ds.add_clip(make_clip(ds.next_id(), second.get(), "/a.wav", {0, 1}));
    ds.add_clip(make_clip(ds.next_id(), 1, "/b.wav", {0, 1}));
    ds.delete_track_at_index(1);
    EXPECT_EQ(ds.clips().size(), 2u);
    EXPECT_EQ(ds.clips_of_track(second).size(), 1u);
    auto files = ds.get_audio_buffer_list();
    // The file list's order is not part of the contract, so it is sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string_view>{"/a.wav", "/b.wav"}));
    expect_consistent(ds);
}

// Clips 10, 5 and 6 arrive out of id order; moving 5 onto `other` puts it after 10, and move_clip
// returns the track it left, which is track 1 here.
TEST(DataSource, ClipListsAreInArrivalOrder) {
    DataSource ds;
    TrackId other = ds.get_next_track_id();
    ds.add_track_at_index(Track(other), 1);
    ds.add_clip(make_clip(10, other.get(), "/x.wav", {0, 1}));
    ds.add_clip(make_clip(5, 1, "/x.wav", {0, 1}));
    ds.add_clip(make_clip(6, 1, "/x.wav", {2, 3}));
    EXPECT_EQ(ds.move_clip(ClipId(5), other), TrackId(1));
    auto list = ds.clips_of_track(other);
    EXPECT_EQ(std::vector<ClipId>(list.begin(), list.end()),
              (std::vector<ClipId>{ClipId(10), ClipId(5)}));
    // An unknown clip id cannot be moved, so the result is empty.
    EXPECT_FALSE(ds.move_clip(ClipId(99), other));
    // After the rebuild, the list for `other` holds [5, 10] in id order, where the move had left
    // it as [10, 5].
    ds.reset_clip_id_for_track();  // a rebuild sorts by id
    list = ds.clips_of_track(other);
    EXPECT_EQ(std::vector<ClipId>(list.begin(), list.end()),
              (std::vector<ClipId>{ClipId(5), ClipId(10)}));
    // Region filters: touching clips are not included.
    EXPECT_EQ(ds.filter_clips_by_region(other, {1, 2}).size(), 0u);
    // Region (0.5, 2.5) overlaps clips 10 and 5 on (0, 1) and clip 6 on (2, 3) across both tracks,
    // giving 3; the filter on (1, 2) above only touches (0, 1) at 1 and finds none.
    EXPECT_EQ(ds.filter_all_clips_by_region({0.5, 2.5}).size(), 3u);
    expect_consistent(ds);
}

// Chapters 7 and 3 share the start 5.0, so the id breaks the tie, and chapter 9 at 1.0 comes
// first: [9, 3, 7].
TEST(DataSource, ChapterOrderIsByStartThenIdAndNotResortedByUpdates) {
    DataSource ds;
    ds.add_chapter(Chapter(ChapterId(7), 5.0));
    ds.add_chapter(Chapter(ChapterId(3), 5.0));
    ds.add_chapter(Chapter(ChapterId(9), 1.0));
    EXPECT_EQ(ds.chapter_order(),
              (std::vector<ChapterId>{ChapterId(9), ChapterId(3), ChapterId(7)}));
    // update_chapter returns the field value it overwrote, here FromSec 1.0; moving chapter 9 to
    // 10.0 leaves the order unchanged.
    auto replaced = ds.update_chapter(ChapterId(9), {chapter_state::FromSec{10.0}});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(std::get<chapter_state::FromSec>(replaced[0]).value, 1.0);
    EXPECT_EQ(ds.chapter_order().front(), ChapterId(9));  // still first until the next rebuild
    // The deletion rebuilds the order, so chapter 9, now at 10.0, moves after chapter 7 at 5.0.
    ds.delete_chapter(ChapterId(3));
    EXPECT_EQ(ds.chapter_order(), (std::vector<ChapterId>{ChapterId(7), ChapterId(9)}));
}

TEST(DataSource, UpdatesReturnWhatTheyReplaced) {
    DataSource ds;
    auto gains = ds.update_project({project_state::MasterGain{2.0}});
    EXPECT_EQ(ds.project().master_gain(), 1.0);
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(std::get<project_state::MasterGain>(gains[0]).value, 1.0);

    // The returned list holds the previous name; an update on an unknown track id returns an empty
    // list.
    auto names = ds.update_track(TrackId(1), {track_state::Name{"Host"}});
    EXPECT_EQ(std::get<track_state::Name>(names.at(0)).value, "Untitled Track");
    EXPECT_TRUE(ds.update_track(TrackId(42), {track_state::Name{"x"}}).empty());

    ds.add_clip(make_clip(2, 1, "/a.wav", {0, 4}));
    // Two fields give two old values, in the same order as the update's fields; the old fade is
    // checked only by its variant index, and the new fade-in of -3.0 is stored as given.
    auto old = ds.update_clip(ClipId(2), {clip_state::TrackRegion{{1, 5}},
                                          clip_state::FadeInDuration{-3.0}});  // not clamped
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(std::get<clip_state::TrackRegion>(old[0]).value, (AudioRegion{0, 4}));
    EXPECT_EQ(old[1].index(), 2u);
    EXPECT_EQ(ds.get_clip(ClipId(2))->get().fade_in_duration(), -3.0);
}

// The first mount fills slot 2 of track 1; mounting again at the same slot reports Replaced,
// returns the old slot and drops it from plugin_slots, so the count stays at 1.
TEST(DataSource, PluginSlotMounting) {
    DataSource ds;
    auto first = ds.mount_plugin(true, TrackId(1), 2, "desc", "Comp", {1, 2, 3});
    EXPECT_EQ(first.kind, MountResult::Kind::Mounted);
    EXPECT_EQ(ds.get_plugin_slot_id(true, TrackId(1), 2), first.new_id);

    auto second = ds.mount_plugin(true, TrackId(1), 2, "desc2", "Gate", {});
    EXPECT_EQ(second.kind, MountResult::Kind::Replaced);
    ASSERT_TRUE(second.replaced);
    EXPECT_EQ(second.replaced->id(), first.new_id);
    EXPECT_FALSE(ds.get_plugin_slot(first.new_id));  // gone from the slot table
    EXPECT_EQ(ds.plugin_slots().size(), 1u);

    // A mount on track 77 fails, but the shared counter still advances by one.
    const std::uint64_t before = ds.increasing_number();
    auto failed = ds.mount_plugin(true, TrackId(77), 0, "d", "n", {});
    EXPECT_EQ(failed.kind, MountResult::Kind::Failed);
    EXPECT_EQ(ds.increasing_number(), before + 1);  // the id is consumed anyway

    // The slot mounted with false and TrackId(0) is swapped into track 1 slot 3; its id moves
    // there, and its old place is left empty.
    auto master = ds.mount_plugin(false, TrackId(0), 0, "d", "Limiter", {});
    ds.swap_plugins(false, TrackId(0), 0, true, TrackId(1), 3);
    EXPECT_EQ(ds.get_plugin_slot_id(true, TrackId(1), 3), master.new_id);
    EXPECT_FALSE(ds.get_plugin_slot_id(false, TrackId(0), 0));
    EXPECT_FALSE(ds.get_plugin_slot_id(true, TrackId(1), 4));

    // Unmount returns the removed id once; a second call on the now-empty slot returns nothing,
    // and only the Gate slot remains.
    EXPECT_EQ(ds.unmount_plugin(true, TrackId(1), 3), master.new_id);
    EXPECT_FALSE(ds.unmount_plugin(true, TrackId(1), 3));
    EXPECT_EQ(ds.plugin_slots().size(), 1u);
}

}  // namespace
}  // namespace dovren
