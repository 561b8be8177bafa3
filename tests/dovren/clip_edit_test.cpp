// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "content_equality.h"
#include "controllers/project_controller.h"

namespace dovren {
namespace {

// Three tracks; clips come from a 100 s source unless a test says otherwise.
class ClipEditTest : public testing::Test {
protected:
    ClipEditTest() {
        pc.add_track(1);
        pc.add_track(2);
        pc.reset_project(DataSource(pc.data_source()));
    }

    TrackId track(std::size_t index) { return *pc.track_id_at_index(index); }
    ClipId put(std::size_t track_index, double from, double to, double source_from = 0.0) {
        return pc.add_clip(track(track_index), "/take.wav", 100.0,
                           {source_from, source_from + (to - from)}, {from, to});
    }
    const Clip& clip(ClipId id) { return pc.get_clip(id)->get(); }

    // A track's clips as "from-to@source_from", sorted by start.
    std::vector<std::string> layout(std::size_t track_index) {
        std::vector<std::pair<double, std::string>> items;
        for (ClipId id : pc.data_source().clips_of_track(track(track_index))) {
            const Clip& c = clip(id);
            char text[96];
            std::snprintf(text, sizeof text, "%g-%g@%g", c.track_region().from_sec,
                          c.track_region().to_sec, c.source_region().from_sec);
            items.emplace_back(c.track_region().from_sec, text);
        }
        std::sort(items.begin(), items.end());
        std::vector<std::string> out;
        for (auto& [from, text] : items) {
            out.push_back(text);
        }
        return out;
    }

    // Runs an edit that must be exactly one undo step, and checks that undo and
    // redo bring back the state before and after it.
    void expect_one_step(const std::function<void()>& edit) {
        const DataSource before = pc.data_source();
        const std::size_t depth = pc.history().undo_depth();
        edit();
        ASSERT_EQ(pc.history().undo_depth(), depth + 1);
        EXPECT_FALSE(pc.can_redo());
        const DataSource after = pc.data_source();
        pc.undo();
        expect_same_content(pc.data_source(), before);
        pc.redo();
        expect_same_content(pc.data_source(), after);
    }
    void expect_no_step(const std::function<void()>& edit) {
        const DataSource before = pc.data_source();
        const std::size_t depth = pc.history().undo_depth();
        edit();
        EXPECT_EQ(pc.history().undo_depth(), depth);
        expect_same_content(pc.data_source(), before);
    }

    using L = std::vector<std::string>;
    ProjectController pc;
};

TEST_F(ClipEditTest, ImportOverAClipSplitsIt) {
    ClipId old = put(0, 0, 10);
    ClipId imported;
    expect_one_step([&] { imported = pc.import_clip(0, "/new.wav", 2, 4); });
    EXPECT_EQ(layout(0), (L{"0-4@0", "4-6@0", "6-10@6"}));
    EXPECT_EQ(clip(old).fade_out_duration(), default_fade_duration);
    EXPECT_EQ(clip(imported).source_audio_duration(), 2.0);
    for (ClipId id : pc.data_source().clips_of_track(track(0))) {
        if (clip(id).track_region().from_sec == 6) {
            EXPECT_EQ(clip(id).fade_in_duration(), default_fade_duration);
        }
    }
}

TEST_F(ClipEditTest, TrimStaysInsideTheSourceAndCutsNeighbours) {
    struct Case {
        double from, to;
        const char* expected;  // the trimmed clip
    };
    // A clip on (10, 20) playing source (0, 10) of a 30 s file.
    const Case cases[] = {
        {5, 20, "10-20@0"},  // the source starts at 0: the start cannot move earlier
        {12, 20, "12-20@2"},
        {10, 15, "10-15@0"},
        {10, 50, "10-40@0"},  // the end stops where the audio ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        pc.reset_project();
        ClipId id = pc.add_clip(track(0), "/short.wav", 30, {0, 10}, {10, 20});
        pc.adjust_clip_track_region(id, c.from, c.to);
        EXPECT_EQ(layout(0), (L{c.expected}));
        EXPECT_EQ(clip(id).source_region().duration(), clip(id).track_region().duration());
    }
    pc.reset_project();
    ClipId id = put(0, 10, 20);
    put(0, 40, 50);
    expect_one_step([&] { pc.adjust_clip_track_region(id, 10, 45); });
    EXPECT_EQ(layout(0), (L{"10-45@0", "45-50@5"}));
    expect_no_step([&] { pc.adjust_clip_track_region(id, -1, 30); });
    expect_no_step([&] { pc.adjust_clip_track_region(id, 30, 20); });
    expect_no_step([&] { pc.adjust_clip_track_region(ClipId(999), 0, 1); });
}

TEST_F(ClipEditTest, FadesAreStoredAsGiven) {
    ClipId id = put(0, 0, 2);
    expect_one_step([&] { pc.update_clip_fade_in(id, 5.0); });
    expect_one_step([&] { pc.update_clip_fade_out(id, 0.5); });
    EXPECT_EQ(clip(id).fade_in_duration(), 5.0);  // longer than the clip: not clamped
    EXPECT_EQ(clip(id).fade_out_duration(), 0.5);
}

TEST_F(ClipEditTest, ShiftingTheSelectionAcrossTracks) {
    ClipId a = put(0, 4, 6);
    ClipId b = put(1, 8, 9);
    put(2, 4, 10);  // lies under a after a move by +2 tracks... which is refused
    pc.select_clip(a);
    pc.select_clips(std::vector<TrackId>{track(1)}, SelectionStyle::Union, 0, -1);

    struct Query {
        std::int64_t tracks;
        std::int64_t accepted;
    };
    for (const Query& q :
         {Query{-1, 0}, Query{1, 1}, Query{2, 1}, Query{5, 1}, Query{INT64_MAX, 0}}) {
        EXPECT_EQ(pc.confirm_shift_clip_offset_in_index(q.tracks), q.accepted) << q.tracks;
    }
    EXPECT_EQ(pc.confirm_shift_clip_offset_in_time(-10), -4);
    EXPECT_EQ(pc.confirm_shift_clip_offset_in_time(3), 3);

    expect_no_step([&] { EXPECT_FALSE(pc.shift_clip(2, 0)); });
    expect_no_step([&] { EXPECT_FALSE(pc.shift_clip(-1, 0)); });
    expect_one_step([&] { EXPECT_TRUE(pc.shift_clip(1, -10)); });
    // a lands at time 0 on track 1, b at 4 on track 2 where it cuts the clip (4, 10).
    EXPECT_EQ(layout(0), L{});
    EXPECT_EQ(layout(1), (L{"0-2@0"}));
    EXPECT_EQ(layout(2), (L{"4-5@0", "5-10@1"}));
    EXPECT_EQ(clip(b).source_region(), (AudioRegion{0, 1}));  // plays the same audio

    // A drag that moved nothing records nothing; nothing selected moves nothing.
    expect_no_step([&] { EXPECT_TRUE(pc.shift_clip(0, 0)); });
    pc.deselect_all_clips();
    EXPECT_EQ(pc.confirm_shift_clip_offset_in_time(-3), 0.0);
    EXPECT_FALSE(pc.shift_clip(1, 0));
    expect_no_step([&] { EXPECT_TRUE(pc.shift_clip(0, 5)); });
}

TEST_F(ClipEditTest, SelectionOnADeletedTrackIsSkipped) {
    ClipId gone = put(2, 0, 5);
    ClipId kept = put(0, 3, 5);
    pc.select_clip(gone);
    pc.select_clips(std::vector<TrackId>{track(0)}, SelectionStyle::Union, 0, -1);
    pc.delete_track(2);
    EXPECT_EQ(pc.confirm_shift_clip_offset_in_time(-10), -3);
    EXPECT_TRUE(pc.shift_clip(1, 1));
    EXPECT_EQ(clip(kept).track_id(), track(1));
    EXPECT_FALSE(pc.get_clip(gone));  // went with its track
}

TEST_F(ClipEditTest, ATrackIsDeletedWithItsClipsInOneStep) {
    const ClipId kept = put(0, 0, 5);
    put(1, 0, 5);
    put(1, 6, 8);
    const TrackId deleted = track(1);
    expect_one_step([&] { pc.delete_track(1); });
    ASSERT_EQ(pc.data_source().clips().size(), 1u);
    EXPECT_TRUE(pc.get_clip(kept));
    // Undone, the track is back with both of its clips.
    pc.undo();
    EXPECT_EQ(pc.data_source().clips_of_track(deleted).size(), 2u);
}

TEST_F(ClipEditTest, GainChangesAreOneStepWithinTheRange) {
    const ClipId a = put(0, 0, 10);
    EXPECT_EQ(clip(a).gain_db(), 0.0);
    struct Case {
        double asked, stored;
    };
    // Each case differs from the one before, so each is a change.
    const Case cases[] = {{3.5, 3.5},   {-80.0, -60.0},
                          {30.0, 24.0}, {-60.0, -60.0},
                          {24.0, 24.0}, {-std::numeric_limits<double>::infinity(), -60.0},
                          {0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        expect_one_step([&] { pc.update_clip_gain_db(a, c.asked); });
        EXPECT_EQ(clip(a).gain_db(), c.stored);
    }
    pc.update_clip_gain_db(a, 24.0);
    expect_no_step([&] { pc.update_clip_gain_db(a, 24.0); });
    expect_no_step([&] { pc.update_clip_gain_db(a, 99.0); });  // clamps to what it has
    expect_no_step([&] { pc.update_clip_gain_db(a, std::nan("")); });
    expect_no_step([&] { pc.update_clip_gain_db(ClipId(999), -6.0); });
}

// Levelling several clips is one step that undo takes back whole; what would not
// change a clip is passed over, and a clip named twice keeps the last gain.
TEST_F(ClipEditTest, SeveralGainsAreOneStep) {
    const ClipId a = put(0, 0, 10);
    const ClipId b = put(1, 0, 10);
    const ClipId c = put(2, 0, 10);
    pc.update_clip_gain_db(c, -3.0);
    using G = ProjectController::ClipGain;
    const std::vector<G> gains{{a, 4.0},           {b, 99.0},         {c, -3.0},
                               {ClipId(999), 1.0}, {a, std::nan("")}, {b, -80.0}};
    std::size_t changed = 0;
    expect_one_step([&] { changed = pc.update_clip_gains_db(gains); });
    EXPECT_EQ(changed, 2u);
    EXPECT_EQ(clip(a).gain_db(), 4.0);
    EXPECT_EQ(clip(b).gain_db(), -60.0);
    EXPECT_EQ(clip(c).gain_db(), -3.0);

    expect_no_step([&] { EXPECT_EQ(pc.update_clip_gains_db(gains), 0u); });
    expect_no_step([&] { EXPECT_EQ(pc.update_clip_gains_db({}), 0u); });
}

// Every edit that makes a clip out of another carries its gain along.
TEST_F(ClipEditTest, GainGoesWithEveryCopyOfAClip) {
    const ClipId a = put(0, 0, 10);
    pc.update_clip_gain_db(a, -7.5);
    // The gains on a track, by start.
    const auto gains = [&](std::size_t track_index) {
        std::vector<std::pair<double, double>> by_start;
        for (ClipId id : pc.data_source().clips_of_track(track(track_index)))
            by_start.emplace_back(clip(id).track_region().from_sec, clip(id).gain_db());
        std::sort(by_start.begin(), by_start.end());
        std::vector<double> out;
        for (const auto& entry : by_start)
            out.push_back(entry.second);
        return out;
    };
    using G = std::vector<double>;

    expect_one_step([&] { pc.cut_clip_by_region(a, 4, 4); });  // a split
    EXPECT_EQ(layout(0), (L{"0-4@0", "4-10@4"}));
    EXPECT_EQ(gains(0), (G{-7.5, -7.5}));
    const ClipId right = *pc.clip_id_at_index(track(0), 1);
    expect_one_step([&] { pc.cut_clip_by_region(right, 6, 7); });  // a hole: a third piece
    EXPECT_EQ(gains(0), (G{-7.5, -7.5, -7.5}));

    pc.copy_clips_in_region(0, 1, 1, 9);
    pc.select_track(track(1));
    expect_one_step([&] { pc.paste_clips_start_at(20); });
    EXPECT_EQ(gains(1), (G{-7.5, -7.5, -7.5}));

    pc.update_clip_gain_db(*pc.clip_id_at_index(track(1), 0), 6.0);
    pc.select_clips(std::vector<TrackId>{track(1)}, SelectionStyle::Mono, 0, -1);
    expect_one_step([&] { pc.copy_clips_to_clipboard(true); });  // cut
    EXPECT_EQ(gains(1), G{});
    pc.select_track(track(2));
    expect_one_step([&] { pc.paste_clips_start_at(0); });
    EXPECT_EQ(gains(2), (G{6.0, -7.5, -7.5}));

    const std::vector<ProjectController::SourceRelink> relinks{{"/take.wav", "/moved.wav", 100.0}};
    expect_one_step([&] { pc.relink_sources(relinks); });
    EXPECT_EQ(gains(0), (G{-7.5, -7.5, -7.5}));
    EXPECT_EQ(gains(2), (G{6.0, -7.5, -7.5}));
}

TEST_F(ClipEditTest, RelinkingMovesEveryClipOfASourceInOneStep) {
    const ClipId a = put(0, 0, 5, 10);    // reaches 15 s into /take.wav
    const ClipId b = put(1, 10, 30, 20);  // reaches 40 s
    pc.update_clip_fade_in(b, 2.0);
    const ClipId other = pc.add_clip(track(2), "/other.wav", 50.0, {0, 3}, {0, 3});
    pc.select_clip(b);
    EXPECT_EQ(pc.source_needed_duration("/take.wav"), 40.0);
    EXPECT_EQ(pc.source_needed_duration("/none.wav"), 0.0);

    const std::vector<ProjectController::SourceRelink> relinks{
        {"/take.wav", "/moved/take.wav", 45.0}, {"/absent.wav", "/moved/absent.wav", 9.0}};
    expect_one_step([&] { EXPECT_EQ(pc.relink_sources(relinks), 2u); });
    EXPECT_FALSE(pc.get_clip(a));
    EXPECT_FALSE(pc.get_clip(b));
    EXPECT_EQ(pc.source_needed_duration("/take.wav"), 0.0);
    EXPECT_EQ(layout(0), std::vector<std::string>{"0-5@10"});
    EXPECT_EQ(layout(1), std::vector<std::string>{"10-30@20"});
    const Clip& moved = clip(pc.data_source().clips_of_track(track(1))[0]);
    EXPECT_EQ(moved.source_audio_id(), "/moved/take.wav");
    EXPECT_EQ(moved.source_audio_duration(), 45.0);
    EXPECT_EQ(moved.fade_in_duration(), 2.0);
    EXPECT_TRUE(moved.is_selected());
    EXPECT_EQ(clip(other).source_audio_id(), "/other.wav");  // untouched

    // Nothing to relink is no step at all.
    const std::size_t depth = pc.history().undo_depth();
    EXPECT_EQ(pc.relink_sources(relinks), 0u);
    EXPECT_EQ(pc.history().undo_depth(), depth);
}

TEST_F(ClipEditTest, RegionDeleteCopyAndCutSpanTracks) {
    put(0, 0, 10);
    put(1, 5, 8);
    put(2, 0, 10);
    expect_one_step([&] { pc.delete_clips_in_region(0, 2, 2, 6); });
    EXPECT_EQ(layout(0), (L{"0-2@0", "6-10@6"}));
    EXPECT_EQ(layout(1), (L{"6-8@1"}));
    EXPECT_EQ(layout(2), (L{"0-10@0"}));                                // outside the track range
    expect_one_step([&] { pc.delete_clips_in_region(2, 99, 7, -1); });  // to the end
    EXPECT_EQ(layout(2), (L{"0-7@0"}));
    expect_no_step([&] { pc.delete_clips_in_region(1, 1, 0, -1); });

    pc.copy_clips_in_region(0, 3, 1, 6.5);
    ASSERT_EQ(pc.clipboard().size(), 4u);
    const Clip& first = pc.clipboard()[0];
    EXPECT_EQ(first.id(), ClipId(0));
    EXPECT_EQ(first.track_region(), (AudioRegion{1, 2}));
    EXPECT_EQ(first.source_region(), (AudioRegion{1, 2}));
    EXPECT_EQ(first.fade_in_duration(), default_fade_duration);
    pc.copy_clips_in_region(0, 3, 50, 60);  // nothing there: the clipboard stays
    EXPECT_EQ(pc.clipboard().size(), 4u);

    expect_one_step([&] { pc.cut_clips_in_region(1, 2, 0, -1); });
    EXPECT_EQ(layout(1), L{});
    ASSERT_EQ(pc.clipboard().size(), 1u);
    EXPECT_EQ(pc.clipboard()[0].track_region(), (AudioRegion{6, 8}));

    ClipId c = *pc.clip_id_at_index(track(0), 0);
    expect_one_step([&] { pc.cut_clip_by_region(c, 0.5, 1.0); });
    expect_no_step([&] { pc.cut_clip_by_region(c, 3, 4); });  // does not overlap
}

TEST_F(ClipEditTest, PasteCutsWhatItLandsOnAndKeepsIdsOnRedo) {
    put(0, 0, 2);
    put(1, 1, 3);
    put(2, 2, 4);
    pc.select_clips(std::vector<TrackId>{track(0), track(1), track(2)}, SelectionStyle::Mono, 0,
                    -1);
    pc.copy_clips_to_clipboard(false);
    pc.deselect_all_clips();    // paste would do it, outside the step
    pc.select_track(track(0));  // the copied clips' own tracks
    put(0, 10, 20);
    std::optional<double> span;
    expect_one_step([&] { span = pc.paste_clips_start_at(10); });
    EXPECT_EQ(span, 4.0);
    EXPECT_EQ(layout(0), (L{"0-2@0", "10-12@0", "12-20@2"}));
    const auto pasted_ids = [&] {
        std::vector<ClipId> ids;
        for (const Clip& c : pc.data_source().get_all_selected_clips()) {
            ids.push_back(c.id());
        }
        return ids;
    };
    const std::vector<ClipId> ids = pasted_ids();
    EXPECT_EQ(ids.size(), 3u);  // the pasted clips are the selection
    pc.undo();
    EXPECT_EQ(layout(0), (L{"0-2@0", "10-20@0"}));
    pc.redo();
    EXPECT_EQ(pasted_ids(), ids);

    pc.paste_clips_start_at(10);  // the second paste cuts away the first
    EXPECT_EQ(layout(1), (L{"1-3@0", "11-13@0"}));
    EXPECT_EQ(pc.data_source().clips_of_track(track(1)).size(), 2u);

    pc.copy_clips_to_clipboard(true);  // cut: the selection goes
    EXPECT_EQ(layout(1), (L{"1-3@0"}));
    pc.deselect_all_clips();
    pc.copy_clips_to_clipboard(false);
    EXPECT_FALSE(pc.can_paste());
    expect_no_step([&] { EXPECT_FALSE(pc.paste_clips_start_at(0)); });
}

// Paste goes to the highlighted track; several copied tracks keep their
// distance below it, down to the last track.
TEST_F(ClipEditTest, PasteLandsOnTheHighlightedTrack) {
    put(0, 0, 2);
    put(1, 0, 1);
    pc.select_clips(std::vector<TrackId>{track(0), track(1)}, SelectionStyle::Mono, 0, -1);
    pc.copy_clips_to_clipboard(false);
    pc.deselect_all_clips();  // paste would do it, outside the step
    pc.select_track(track(1));
    expect_one_step([&] { pc.paste_clips_start_at(5); });
    EXPECT_EQ(layout(1), (L{"0-1@0", "5-7@0"}));
    EXPECT_EQ(layout(2), (L{"5-6@0"}));
    pc.select_track(track(2));
    pc.paste_clips_start_at(10);
    // Below the last track there is none: it takes both.
    ASSERT_FALSE(pc.data_source().get_all_selected_clips().empty());
    for (const Clip& pasted : pc.data_source().get_all_selected_clips()) {
        EXPECT_EQ(pasted.track_id(), track(2));
    }
    EXPECT_EQ(layout(1), (L{"0-1@0", "5-7@0"}));
}

TEST_F(ClipEditTest, DeletingAndClosingGaps) {
    ClipId a = put(0, 0, 2);
    ClipId b = put(0, 5, 8);
    put(0, 10, 12);
    expect_one_step([&] { EXPECT_TRUE(pc.delete_clip_and_remove_gap(b)); });
    EXPECT_EQ(layout(0), (L{"0-2@0", "2-4@0"}));
    EXPECT_FALSE(pc.delete_clip_and_remove_gap(ClipId(999)));

    pc.reset_project(DataSource(pc.data_source()));
    put(0, 7, 9);
    expect_one_step([&] { pc.remove_gap(track(0), 5); });
    EXPECT_EQ(layout(0), (L{"0-2@0", "2-4@0", "4-6@0"}));
    expect_no_step([&] { pc.remove_gap(track(0), 50); });  // nothing after it
    put(1, 3, 6);
    expect_one_step([&] { pc.remove_gap(track(1), 1); });  // nothing before it: back to 0
    EXPECT_EQ(layout(1), (L{"0-3@0"}));

    expect_one_step([&] { pc.delete_clip(a); });
    expect_no_step([&] { pc.delete_clip(a); });
    pc.select_clips(std::vector<TrackId>{track(0), track(1)}, SelectionStyle::Mono, 0, -1);
    expect_one_step([&] { pc.delete_selected_clips(); });
    EXPECT_TRUE(pc.data_source().get_all_selected_clips().empty());
    expect_no_step([&] { pc.delete_selected_clips(); });
}

// Taking time out of the project: every track loses the same stretches, the cut
// edges get the given fade, the outer fades and the gain stay, and chapters move.
TEST_F(ClipEditTest, RemovingTimeKeepsTracksInStep) {
    const ClipId a = put(0, 0, 10);     // spans 2-4 and 6-7 fall inside it
    put(1, 3, 12, 20);                  // begins inside 2-4
    const ClipId c = put(2, 6.2, 6.8);  // wholly inside 6-7: goes
    const ClipId d = put(2, 8, 9);      // after both: moves by 3 s
    pc.update_clip_gain_db(a, -4.0);
    pc.update_clip_fade_in(a, 0.5);
    const ChapterId before = pc.add_new_chapter(1.0);
    const ChapterId inside = pc.add_new_chapter(6.5);
    const ChapterId after = pc.add_new_chapter(9.0);
    const std::vector<AudioRegion> spans{{6, 7}, {2, 4}, {2.5, 3}, {-1, 1}, {5, 5}};
    std::size_t removed = 0;
    expect_one_step([&] { removed = pc.remove_time(spans, 0.01); });
    EXPECT_EQ(removed, 2u);
    EXPECT_EQ(layout(0), (L{"0-2@0", "2-4@4", "4-7@7"}));
    EXPECT_EQ(layout(1), (L{"2-4@21", "4-9@24"}));
    EXPECT_EQ(layout(2), (L{"5-6@0"}));
    EXPECT_FALSE(pc.get_clip(c));
    EXPECT_EQ(clip(d).track_region(), (AudioRegion{5, 6}));
    for (ClipId id : pc.data_source().clips_of_track(track(0))) {
        const Clip& piece = clip(id);
        EXPECT_EQ(piece.gain_db(), -4.0);
        const bool first = piece.track_region().from_sec == 0;
        const bool last = piece.track_region().to_sec == 7;
        EXPECT_EQ(piece.fade_in_duration(), first ? 0.5 : 0.01);
        EXPECT_EQ(piece.fade_out_duration(), last ? default_fade_duration : 0.01);
    }
    EXPECT_EQ(pc.get_chapter(before)->get().from_sec(), 1.0);
    EXPECT_EQ(pc.get_chapter(inside)->get().from_sec(), 4.0);
    EXPECT_EQ(pc.get_chapter(after)->get().from_sec(), 6.0);

    expect_no_step([&] { EXPECT_EQ(pc.remove_time({}, 0.01), 0u); });
    expect_no_step([&] {
        EXPECT_EQ(pc.remove_time(std::vector<AudioRegion>{{50, 60}}, 0.01), 0u);
    });
}

// Files imported together land on new tracks of their own after the last, all at
// one start, each taking the next free input, in one undo step.
TEST_F(ClipEditTest, FilesImportedTogetherGetTracksOfTheirOwn) {
    pc.set_input_channel_count(4);
    const std::vector<ProjectController::NewTrackImport> imports{{"/host.wav", 30, "host"},
                                                                 {"/guest.wav", 20, "guest"}};
    std::vector<ClipId> clips;
    expect_one_step([&] { clips = pc.import_onto_new_tracks(imports, 5.0); });
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_EQ(pc.number_of_tracks(), 5u);
    EXPECT_EQ(layout(3), (L{"5-35@0"}));
    EXPECT_EQ(layout(4), (L{"5-25@0"}));
    EXPECT_EQ(pc.get_track(track(3))->get().name(), "host");
    EXPECT_EQ(pc.get_track(track(4))->get().name(), "guest");
    // The three tracks there use inputs 1 and 2 (made when the device had two).
    EXPECT_EQ(pc.get_track(track(3))->get().input_channels(), InputChannels{2});
    EXPECT_EQ(pc.get_track(track(4))->get().input_channels(), InputChannels{3});
    EXPECT_EQ(clip(clips[1]).source_audio_id(), "/guest.wav");
    expect_no_step([&] { EXPECT_TRUE(pc.import_onto_new_tracks({}, 0.0).empty()); });
}

TEST_F(ClipEditTest, RecordingIsOneStepThatRestoresWhatItCovered) {
    ClipId covered = put(0, 0, 20);
    pc.move_playhead_position_to(5);
    pc.select_clip(covered);
    const DataSource before = pc.data_source();
    const std::size_t depth = pc.history().undo_depth();

    pc.start_recording("/rec/Recording-1.wav");
    pc.start_recording("/rec/Recording-2.wav");  // already recording: nothing
    ASSERT_TRUE(pc.is_recording());
    EXPECT_FALSE(pc.has_selected_clips());
    EXPECT_EQ(pc.data_source().clips().size(), 2u);
    for (double t : {6.0, 9.5, 12.0}) {
        pc.move_playhead_position_to(t);
        ASSERT_EQ(pc.update_recording_process().size(), 1u);
    }
    EXPECT_EQ(pc.history().undo_depth(), depth);  // growth is not history
    const ClipId take = pc.update_recording_process().at(0);
    EXPECT_TRUE(clip(take).is_recording());
    EXPECT_TRUE(pc.stop_recording());
    EXPECT_FALSE(pc.stop_recording());
    EXPECT_TRUE(pc.update_recording_process().empty());

    EXPECT_FALSE(clip(take).is_recording());
    EXPECT_EQ(clip(take).track_region(), (AudioRegion{5, 12}));
    EXPECT_EQ(clip(take).source_region(), (AudioRegion{0, 7}));
    EXPECT_EQ(clip(take).source_audio_duration(), 7.0);
    EXPECT_EQ(clip(take).source_audio_id(), "/rec/Recording-1.wav");
    EXPECT_EQ(layout(0), (L{"0-5@0", "5-12@0", "12-20@12"}));
    EXPECT_EQ(pc.history().undo_depth(), depth + 1);
    const DataSource after = pc.data_source();

    pc.undo();
    DataSource expected = before;
    expected.get_clip_mut(covered)->get().set_is_selected(false);  // the start deselected it
    expected.project_mut().set_playhead_position_in_seconds(12);
    expect_same_content(pc.data_source(), expected);
    pc.redo();
    expect_same_content(pc.data_source(), after);
}

// Every armed track takes its own take, all from the same moment, and one undo
// step removes them all and gives back what each covered.
TEST_F(ClipEditTest, TakesOnSeveralTracksAreOneStep) {
    const ClipId first = put(0, 0, 20);
    const ClipId second = put(1, 4, 8);
    put(2, 0, 20);
    pc.arm_track(track(0));
    pc.set_track_armed(track(1), true);
    pc.set_track_armed(track(2), true);
    pc.set_track_armed(track(2), false);
    pc.move_playhead_position_to(5);
    const DataSource before = pc.data_source();
    const std::size_t depth = pc.history().undo_depth();

    pc.start_recording({{track(0), "/rec/a-track-1.wav"},
                        {track(1), "/rec/a-track-2.wav"},
                        {track(2), "/rec/a-track-3.wav"}});  // not armed: left out
    ASSERT_TRUE(pc.is_recording());
    pc.move_playhead_position_to(12);
    const std::vector<ClipId> takes = pc.update_recording_process();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_TRUE(pc.stop_recording());
    for (const ClipId take : takes)
        EXPECT_EQ(clip(take).track_region(), (AudioRegion{5, 12}));
    EXPECT_EQ(clip(takes[1]).source_audio_id(), "/rec/a-track-2.wav");
    EXPECT_EQ(layout(0), (L{"0-5@0", "5-12@0", "12-20@12"}));
    EXPECT_EQ(layout(1), (L{"4-5@0", "5-12@0"}));  // the take covers the rest of `second`
    EXPECT_EQ(layout(2), (L{"0-20@0"}));
    EXPECT_EQ(pc.history().undo_depth(), depth + 1);
    const DataSource after = pc.data_source();

    pc.undo();
    DataSource expected = before;
    expected.project_mut().set_playhead_position_in_seconds(12);
    expect_same_content(pc.data_source(), expected);
    EXPECT_TRUE(pc.data_source().get_clip(first) && pc.data_source().get_clip(second));
    pc.redo();
    expect_same_content(pc.data_source(), after);
}

TEST_F(ClipEditTest, RecordingNeedsAnArmedTrackAndEndsWithAReset) {
    pc.arm_track(TrackId(999));
    pc.start_recording("/rec/a.wav");
    EXPECT_FALSE(pc.is_recording());
    EXPECT_TRUE(pc.data_source().clips().empty());

    pc.arm_track(track(1));
    pc.start_recording("/rec/b.wav");
    ASSERT_TRUE(pc.is_recording());
    pc.reset_project();
    EXPECT_FALSE(pc.is_recording());
    EXPECT_FALSE(pc.stop_recording());
    EXPECT_FALSE(pc.can_undo());
}

}  // namespace
}  // namespace dovren
