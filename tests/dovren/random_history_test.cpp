// SPDX-License-Identifier: GPL-3.0-or-later
// A long random run of recorded edits must be undone and redone exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "content_equality.h"
#include "controllers/project_controller.h"

namespace dovren {
namespace {

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed) {}

    // Each call draws pick(20), so cases 0 to 18 and the default (19) are equally likely, except
    // adding a clip, which cases 4 and 5 share and so happens twice as often. pick(n) needs n > 0,
    // so every case that draws a track index first checks that tracks is non-zero.
    void step(ProjectController& pc) {
        const DataSource& ds = pc.data_source();
        const std::size_t tracks = pc.number_of_tracks();
        switch (pick(20)) {
            case 0:
                // Drawing from tracks + 1 lets the new track also go after the last one: with 3
                // tracks the index is 0, 1, 2 or 3.
                pc.add_track(pick(tracks + 1));
                break;
            case 1:
                // At least one track is always kept.
                if (tracks > 1) {
                    pc.delete_track(pick(tracks));
                }
                break;
            case 2:
                if (tracks > 0) {
                    // Both indices are drawn independently, so a track may be swapped with itself.
                    pc.swap_tracks(pick(tracks), pick(tracks));
                }
                break;
            case 3:
                if (tracks > 0) {
                    pc.set_track_name(*pc.track_id_at_index(pick(tracks)),
                                      "Track " + std::to_string(pick(100)));
                }
                break;
            case 4:
            case 5:
                if (tracks > 0) {
                    // from lies in [0, 60), length in [0.5, 15.5) and source in [0, 30); with
                    // time() giving 20 for the length, the clip is 5.5 s long in both its source
                    // and its track region.
                    const double from = time();
                    const double length = 0.5 + time() / 4;
                    const double source = time() / 2;
                    pc.add_clip(*pc.track_id_at_index(pick(tracks)),
                                "/audio/" + std::to_string(pick(5)) + ".wav", 200.0,
                                {source, source + length}, {from, from + length});
                }
                break;
            case 6:
                if (auto clip = random_clip(ds)) {
                    const double from = time();
                    // The cut covers from up to from + 12 s at most, and it may fall partly or
                    // wholly outside the clip.
                    pc.history().execute(op::ClipCut{*clip, {from, from + time() / 5}});
                }
                break;
            case 7:
                if (auto clip = random_clip(ds)) {
                    pc.history().execute(op::ClipConsolidate{*clip});
                }
                break;
            case 8:
                if (auto clip = random_clip(ds); clip && tracks > 0) {
                    // The three operations go to execute as one Batch built by the lambda, which
                    // runs immediately. The ClipUpdate's track region is read from ds while the
                    // batch is being built, before the move runs, and is shifted by an amount in
                    // [-30, 30).
                    pc.history().execute(op::Batch{[&] {
                        std::vector<Operation> ops;
                        ops.emplace_back(op::ClipMove{*clip, *pc.track_id_at_index(pick(tracks))});
                        ops.emplace_back(op::ClipUpdate{
                            *clip,
                            {clip_state::FadeInDuration{time() / 10},
                             clip_state::TrackRegion{
                                 ds.get_clip(*clip)->get().track_region().shift_by(time() - 30)}}});
                        ops.emplace_back(op::ClipConsolidate{*clip});
                        return ops;
                    }()});
                }
                break;
            case 9: {
                const std::size_t chapters = pc.number_of_chapters();
                // With no chapters a chapter is always added; otherwise one step in three still
                // adds one.
                if (chapters == 0 || pick(3) == 0) {
                    pc.add_new_chapter(time());
                } else {
                    ChapterId id = *pc.chapter_id_at_index(pick(chapters));
                    switch (pick(3)) {
                        case 0:
                            pc.delete_chapter(id);
                            break;
                        case 1:
                            pc.shift_chapter(id, time());
                            break;
                        default:
                            pc.set_chapter_title(id, "Chapter " + std::to_string(pick(50)));
                    }
                }
                break;
            }
            case 10:
                // Gains run from 0.0 to 1.4 in steps of 0.1.
                pc.set_master_gain(static_cast<double>(pick(15)) / 10.0);
                break;
            case 11: {
                std::vector<TrackId> ids;
                // Each track is chosen with probability one half, so the list may be empty or hold
                // every track.
                for (std::size_t i = 0; i < tracks; ++i) {
                    if (pick(2) == 0) {
                        ids.push_back(*pc.track_id_at_index(i));
                    }
                }
                const double from = time();
                // The style is one of the values 0 to 3 cast to SelectionStyle, and in a quarter
                // of the calls the end is -1.0 instead of a time after from.
                pc.select_clips(ids, static_cast<SelectionStyle>(pick(4)), from,
                                pick(4) == 0 ? -1.0 : from + time());
                break;
            }
            case 12:
                pc.confirm_shift_clip_offset_in_time(time() - 30);
                // The offset lies in [-30, 30) and the first argument is -1, 0 or 1.
                pc.shift_clip(static_cast<std::int64_t>(pick(3)) - 1, time() - 30);
                break;
            case 13:
                if (pick(2) == 0) {
                    pc.copy_clips_to_clipboard(pick(2) == 0);
                } else {
                    pc.paste_clips_start_at(time());
                }
                break;
            case 14: {
                const double from = time();
                const double to = pick(4) == 0 ? -1.0 : from + time() / 4;
                // last = first + 0..2 is not limited to the track count, so the range can reach
                // past the last track.
                const std::size_t first = pick(tracks + 1);
                switch (pick(3)) {
                    case 0:
                        pc.delete_clips_in_region(first, first + pick(3), from, to);
                        break;
                    case 1:
                        pc.cut_clips_in_region(first, first + pick(3), from, to);
                        break;
                    default:
                        pc.copy_clips_in_region(first, first + pick(3), from, to);
                }
                break;
            }
            case 15:
                if (auto clip = random_clip(ds)) {
                    if (pick(2) == 0) {
                        pc.delete_clip_and_remove_gap(*clip);
                    } else {
                        pc.remove_gap(ds.get_clip(*clip)->get().track_id(), time());
                    }
                }
                break;
            case 16:
                if (tracks > 0) {
                    pc.import_clip(pick(tracks), "/import.mp3", 1 + time() / 6, time());
                }
                break;
            case 17:
                if (auto clip = random_clip(ds)) {
                    // The region is copied before any edit, so both cut bounds are 0.1 s and 0.3 s
                    // after the clip's original start.
                    const AudioRegion t = ds.get_clip(*clip)->get().track_region();
                    switch (pick(4)) {
                        case 0:
                            // Each end moves by an amount in [-3, 3), so the new end may fall
                            // before the new start.
                            pc.adjust_clip_track_region(*clip, t.from_sec + time() / 10 - 3,
                                                        t.to_sec + time() / 10 - 3);
                            break;
                        case 1:
                            pc.update_clip_fade_in(*clip, time() / 20);
                            break;
                        case 2:  // -60...+30 dB: beyond the top it is clamped
                            // time() * 1.5 - 60 spans [-60, 30).
                            pc.update_clip_gain_db(*clip, time() * 1.5 - 60);
                            break;
                        default:
                            pc.cut_clip_by_region(*clip, t.from_sec + 0.1, t.from_sec + 0.3);
                    }
                }
                break;
            case 18:
                // A whole take; the host keeps other edits away while it records.
                pc.move_playhead_position_to(time());
                pc.start_recording("/rec/take-" + std::to_string(pick(1000)) + ".wav");
                // Zero to three updates, each moving the playhead forward by up to 6 s.
                for (std::size_t i = pick(4); i > 0; --i) {
                    pc.move_playhead_position_to(pc.get_project().playhead_position_in_seconds() +
                                                 time() / 10);
                    pc.update_recording_process();
                }
                pc.stop_recording();
                break;
            default:
                if (auto clip = random_clip(ds)) {
                    pc.delete_clip(*clip);
                }
        }
    }

private:
    // Returns an integer in 0..n-1 inclusive. A new distribution object is made on each call, so
    // rng_ is the only state that carries over.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    // A time in seconds in [0, 60).
    double time() { return std::uniform_real_distribution<double>(0.0, 60.0)(rng_); }
    std::optional<ClipId> random_clip(const DataSource& ds) {
        if (ds.clips().empty()) {
            return std::nullopt;
        }
        auto it = ds.clips().begin();
        // Advancing the iterator steps through the entries one at a time, and the key of the
        // chosen entry is returned.
        std::advance(it, static_cast<std::ptrdiff_t>(pick(ds.clips().size())));
        return it->first;
    }

    // The only state: the same seed gives the same sequence of draws.
    std::mt19937 rng_;
};

// Selection and the playhead change directly, outside the history.
DataSource without_direct_state(DataSource ds) {
    // ds is taken by value, so only the copy loses its selection and playhead before it is
    // compared.
    ds.for_each_clip_flags([](Clip& clip) { clip.set_is_selected(false); });
    ds.project_mut().set_playhead_position_in_seconds(0);
    return ds;
}

// For each seed, 30 warm-up steps build a project, which then becomes the state that undoing
// everything must return to. Then 400 recorded steps run, each followed by an index check. Undoing
// everything must reproduce the start, and redoing everything must reproduce the end.
TEST(RandomHistory, UndoAllAndRedoAllRestoreExactly) {
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ProjectController pc;
        RandomEdits edits(seed);
        for (int i = 0; i < 30; ++i) {  // an arrangement to start from
            edits.step(pc);
        }
        // The explicit DataSource copy becomes the project that the history starts from, so the
        // warm-up edits are not expected to be undoable.
        pc.reset_project(DataSource(pc.data_source()));
        const DataSource start = without_direct_state(pc.data_source());

        for (int i = 0; i < 400; ++i) {
            edits.step(pc);
            // A failed ASSERT returns from the whole test, so any later seeds are skipped too.
            ASSERT_TRUE(pc.data_source().clip_region_index_is_consistent()) << "step " << i;
        }
        const DataSource end = without_direct_state(pc.data_source());
        // More than 100 undo entries make sure the random steps really recorded edits and did not
        // mostly do nothing.
        ASSERT_GT(pc.history().undo_depth(), 100u);

        while (pc.can_undo()) {
            pc.undo();
        }
        expect_same_content(without_direct_state(pc.data_source()), start);
        EXPECT_TRUE(pc.data_source().clip_region_index_is_consistent());
        while (pc.can_redo()) {
            pc.redo();
        }
        expect_same_content(without_direct_state(pc.data_source()), end);
    }
}

}  // namespace
}  // namespace dovren
