// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "controllers/operation_controller.h"

namespace dovren {
namespace {

// Each test runs against one OperationController; add() records a ClipAdd on track 1 with the
// default fade-in and a 0.5 fade-out, and its source region has the same length as its track
// region, starting at source_from.
class HistoryTest : public testing::Test {
protected:
    // A clip on track 1 whose source region starts at `source_from`.
    ClipId add(double from, double to, double source_from = 0.0) {
        // The id is taken before execute, so the value returned by add() names the clip that was
        // just added.
        ClipId id = history.data_source_mut().get_next_clip_id();
        history.execute(op::ClipAdd{Clip(id, TrackId(1), "/take.wav", 100.0,
                                         {source_from, source_from + (to - from)}, {from, to},
                                         default_fade_duration, 0.5)});
        return id;
    }
    const Clip& clip(ClipId id) { return history.data_source().get_clip(id)->get(); }
    std::vector<ClipId> clips_of_track() {
        auto span = history.data_source().clips_of_track(TrackId(1));
        return {span.begin(), span.end()};
    }

    OperationController history;
};

// With one step waiting to be redone, an empty batch, a delete of an unknown clip and an empty
// project update each change nothing, so none of them pushes an undo entry or clears redo.
TEST_F(HistoryTest, EmptyEditsRecordNothingAndKeepRedo) {
    add(0, 1);
    history.undo();
    ASSERT_TRUE(history.can_redo());
    history.execute(op::Batch{});
    history.execute(op::ClipDelete{ClipId(999)});
    history.execute(op::ProjectUpdate{});
    EXPECT_FALSE(history.can_undo());
    EXPECT_TRUE(history.can_redo());
}

// Redo takes one of the two undone steps and leaves the other one; a new add then clears the
// remaining redo entry.
TEST_F(HistoryTest, NewEditClearsRedoButRedoKeepsTheRest) {
    add(0, 1);
    add(2, 3);
    history.undo();
    history.undo();
    EXPECT_EQ(history.redo_depth(), 2u);
    history.redo();
    EXPECT_EQ(history.redo_depth(), 1u);
    EXPECT_EQ(history.data_source().clips().size(), 1u);
    add(5, 6);
    EXPECT_FALSE(history.can_redo());
}

TEST_F(HistoryTest, TrackSequenceFlagOnlyForArrangementChanges) {
    // This first call clears whatever the flag held from construction; each later read reports and
    // then clears the flag.
    history.has_track_sequence_updated();
    add(0, 1);
    EXPECT_TRUE(history.has_track_sequence_updated());
    EXPECT_FALSE(history.has_track_sequence_updated());
    // Chapter, project and track-field edits, and the undo of the rename below, leave the flag
    // false; only the track swap sets it, even when it swaps index 0 with itself.
    history.execute(op::ChapterAdd{Chapter(ChapterId(50), 1.0)});
    history.execute(op::ProjectUpdate{{project_state::MasterGain{0.5}}});
    history.execute(op::TrackUpdate{TrackId(1), {track_state::Name{"Guest"}}});
    EXPECT_FALSE(history.has_track_sequence_updated());
    history.undo();  // undoing the rename
    EXPECT_FALSE(history.has_track_sequence_updated());
    history.execute(op::TrackOrderSwap{0, 0});
    EXPECT_TRUE(history.has_track_sequence_updated());
}

// The same field set twice in one update: undo must restore default_fade_duration from before the
// first write, not the intermediate 1.0, and redo must give the last value.
TEST_F(HistoryTest, UndoOfRepeatedFieldRestoresTheOriginal) {
    ClipId id = add(0, 4);
    history.execute(
        op::ClipUpdate{id, {clip_state::FadeInDuration{1.0}, clip_state::FadeInDuration{2.0}}});
    EXPECT_EQ(clip(id).fade_in_duration(), 2.0);
    history.undo();
    EXPECT_EQ(clip(id).fade_in_duration(), default_fade_duration);
    history.redo();
    EXPECT_EQ(clip(id).fade_in_duration(), 2.0);
}

// Each case cuts a clip on (0, 10) that plays source (5, 15); each kept part keeps the source
// offset of 5. For "middle", cut (2, 4) leaves (0, 2) playing (5, 7) and (4, 10) playing (9, 15);
// an end of -1 cuts to the clip's end.
TEST_F(HistoryTest, CutRules) {
    struct Case {
        const char* name;
        AudioRegion cut;
        std::optional<AudioRegion> left_track, left_source;
        std::optional<AudioRegion> right_track, right_source;
    };
    // A clip on (0, 10) playing source (5, 15).
    const Case cases[] = {
        {"middle",
         {2, 4},
         AudioRegion{0, 2},
         AudioRegion{5, 7},
         AudioRegion{4, 10},
         AudioRegion{9, 15}},
        {"whole", {0, 10}, {}, {}, {}, {}},
        {"beyond both ends", {-1, 12}, {}, {}, {}, {}},
        {"head", {0, 3}, {}, {}, AudioRegion{3, 10}, AudioRegion{8, 15}},
        {"tail", {7, 10}, AudioRegion{0, 7}, AudioRegion{5, 12}, {}, {}},
        {"to the end", {6, -1}, AudioRegion{0, 6}, AudioRegion{5, 11}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OperationController h;
        ClipId id = h.data_source_mut().get_next_clip_id();
        h.execute(
            op::ClipAdd{Clip(id, TrackId(1), "/take.wav", 20.0, {5, 15}, {0, 10}, 0.25, 0.5)});
        const DataSource before = h.data_source();
        h.execute(op::ClipCut{id, c.cut});
        const auto& clips = h.data_source().clips();
        // The parts are read in clips() iteration order; parts[0] is taken as the left piece and
        // back() as the right one.
        std::vector<const Clip*> parts;
        for (const auto& [cid, cl] : clips) {
            parts.push_back(&cl);
        }
        std::size_t expected = (c.left_track ? 1 : 0) + (c.right_track ? 1 : 0);
        ASSERT_EQ(parts.size(), expected);
        if (c.left_track) {
            EXPECT_EQ(parts[0]->track_region(), *c.left_track);
            EXPECT_EQ(parts[0]->source_region(), *c.left_source);
            EXPECT_EQ(parts[0]->fade_in_duration(), 0.25);
        }
        if (c.right_track) {
            const Clip* right = parts.back();
            EXPECT_EQ(right->track_region(), *c.right_track);
            EXPECT_EQ(right->source_region(), *c.right_source);
            EXPECT_EQ(right->fade_out_duration(), 0.5);
        }
        // Every edge the cut made has the short default fade; the outer ones stay.
        if (c.left_track) {
            EXPECT_EQ(parts[0]->fade_out_duration(), default_fade_duration);
        }
        if (c.right_track) {
            EXPECT_EQ(parts.back()->fade_in_duration(), default_fade_duration);
        }
        if (c.left_track && c.right_track) {
            // When both sides survive, the right piece is a new clip, so its id differs from the
            // original.
            EXPECT_NE(parts[1]->id(), id);
        }
        // Undo must bring the clip map back to its state before the cut, including the original
        // fades.
        h.undo();
        EXPECT_EQ(h.data_source().clips(), before.clips());
    }

    // Long fades on a short remainder: the outer fade fits what is left.
    OperationController h;
    // The clip (0, 3) has fades of 1.5 and 1.2; cut (1, 5) leaves only (0, 1) under the original
    // id. Its fade-in shrinks to 1.0 − default_fade_duration, so that it and the new default
    // fade-out fit in the one second that is left.
    const ClipId id = h.data_source_mut().get_next_clip_id();
    h.execute(op::ClipAdd{Clip(id, TrackId(1), "/take.wav", 20.0, {0, 3}, {0, 3}, 1.5, 1.2)});
    h.execute(op::ClipCut{id, {1.0, 5.0}});
    const Clip& left = h.data_source().clips().at(id);
    EXPECT_DOUBLE_EQ(left.fade_in_duration(), 1.0 - default_fade_duration);
    EXPECT_EQ(left.fade_out_duration(), default_fade_duration);
}

// Clip `top` on (4, 12) cuts `under` (0, 10) down to (0, 4); `touching` (12, 14) shares only the
// point 12 and is left alone, and the clip on track 77 is also untouched.
TEST_F(HistoryTest, ConsolidateCutsOverlappedClipsOnly) {
    ClipId under = add(0, 10);
    ClipId touching = add(12, 14);
    ClipId other_track = history.data_source_mut().get_next_clip_id();
    history.execute(op::ClipAdd{Clip(other_track, TrackId(77), "/x.wav", 9, {0, 9}, {0, 9}, 0, 0)});
    ClipId top = add(4, 12);
    history.execute(op::ClipConsolidate{top});
    EXPECT_EQ(clip(under).track_region(), (AudioRegion{0, 4}));
    EXPECT_EQ(clip(touching).track_region(), (AudioRegion{12, 14}));
    EXPECT_EQ(clip(other_track).track_region(), (AudioRegion{0, 9}));

    const std::size_t depth = history.undo_depth();
    // Consolidating again finds no overlap, so no undo entry is pushed.
    history.execute(op::ClipConsolidate{top});  // nothing overlaps any more
    EXPECT_EQ(history.undo_depth(), depth);
}

// Track 1, which is selected and armed, is deleted and passes the armed flag to `second`; undo
// must restore the whole data source, with track 1 back in front, `second` unarmed again, and
// track 1's clip present.
TEST_F(HistoryTest, UndoingTrackDeletionRestoresTrackClipsAndFlags) {
    TrackId second = history.data_source_mut().get_next_track_id();
    history.execute(op::TrackAdd{Track(second), 1});
    ClipId on_first = add(0, 1);
    const DataSource before = history.data_source();
    history.execute(op::TrackDelete{0});
    EXPECT_TRUE(history.data_source().get_track(second)->get().is_armed_for_recording());
    history.undo();
    EXPECT_EQ(history.data_source(), before);
    EXPECT_EQ(history.data_source().track_order().front(), TrackId(1));
    EXPECT_FALSE(history.data_source().get_track(second)->get().is_armed_for_recording());
    EXPECT_TRUE(history.data_source().get_clip(on_first));
    history.redo();
    EXPECT_EQ(history.data_source().track_order(), std::vector<TrackId>{second});
}

// continue_with(false, key, …) applies an edit and opens or extends a group without pushing an
// entry; non_record applies an edit outside history; continue_with(true, …) closes the group as
// one entry. Undo therefore goes back to `before`, which has no take at all.
TEST_F(HistoryTest, ContinuationsBecomeOneStep) {
    // Open: add a clip. Growth: updates with no history entries. Close: a cut.
    ClipId covered = add(0, 10);
    const DataSource before = history.data_source();
    const std::size_t depth = history.undo_depth();

    ClipId take = history.data_source_mut().get_next_clip_id();
    // The group key is built from the take's id, so every call for this take must rebuild the same
    // string.
    history.execute(Operation::continue_with(
        false, "recording_" + std::to_string(take.get()),
        op::ClipAdd{Clip(take, TrackId(1), "/rec.wav", 0, {0, 0}, {2, 2}, 0, 0)}));
    EXPECT_EQ(history.undo_depth(), depth);
    EXPECT_TRUE(history.has_open_continuation("recording_" + std::to_string(take.get())));
    history.execute(Operation::non_record(op::ClipUpdate{take, {clip_state::TrackRegion{{2, 5}}}}));
    history.execute(
        Operation::continue_with(false, "recording_" + std::to_string(take.get()),
                                 op::ClipUpdate{take, {clip_state::TrackRegion{{2, 6}}}}));
    EXPECT_EQ(history.undo_depth(), depth);
    history.has_track_sequence_updated();
    history.execute(Operation::continue_with(true, "recording_" + std::to_string(take.get()),
                                             op::ClipConsolidate{take}));
    EXPECT_TRUE(history.has_track_sequence_updated());
    EXPECT_EQ(history.undo_depth(), depth + 1);
    // The take ends at (2, 6), so consolidating it cuts `covered` (0, 10) into (0, 2) and (6, 10),
    // giving three clips after redo.
    EXPECT_EQ(clip(covered).track_region(), (AudioRegion{0, 2}));

    history.undo();
    EXPECT_EQ(history.data_source().clips(), before.clips());
    history.redo();
    EXPECT_EQ(history.data_source().clips().size(), 3u);  // left part, take, right part

    // A final Continue on a key that was never opened records its own inverse.
    history.execute(Operation::continue_with(true, "other", op::ClipDelete{covered}));
    EXPECT_FALSE(history.data_source().get_clip(covered));
    history.undo();
    EXPECT_TRUE(history.data_source().get_clip(covered));
}

// reset drops the undo history and the open group "k", and it sets the track-sequence flag again,
// even though the flag was cleared just before.
TEST_F(HistoryTest, ResetDiscardsHistoryAndOpenContinuations) {
    add(0, 1);
    history.execute(Operation::continue_with(false, "k", op::ClipDelete{ClipId(2)}));
    history.has_track_sequence_updated();
    history.reset(DataSource());
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.has_open_continuation("k"));
    EXPECT_TRUE(history.has_track_sequence_updated());
}

}  // namespace
}  // namespace dovren
