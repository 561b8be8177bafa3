// SPDX-License-Identifier: GPL-3.0-or-later
// The controller as the application calls it: through the C interface only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dovren.h"
#include "test_files.h"

namespace {

// Every bit set. The id-returning calls answer this when nothing matches, e.g. track(1) on the
// one-track new project, add_track at index 9 of three, or a clip index past the track's count.
constexpr uint64_t kAbsent = ~uint64_t{0};

using dovren::testing_files::Controller;
using dovren::testing_files::take;

// Fixture whose helpers wrap frequent calls. Each takes its handle from c(), so all of them act on
// the one controller held below.
class CApi : public testing::Test {
protected:
    DovrenController* c() { return controller.get(); }
    // Position to id. Past the last track this answers kAbsent.
    uint64_t track(uint64_t index) { return dovren_controller_get_track_id_at_index(c(), index); }
    uint64_t clip(uint64_t track_id, uint64_t index) {
        return dovren_controller_get_clip_id_at_index(c(), track_id, index);
    }
    // Copies the track ids into a new C vector, hands it to select_clips with the style and
    // region, and releases it once the call returns, so the vector lives only for that call.
    void select(std::vector<uint64_t> tracks, int64_t style, double from, double to) {
        DovrenU64Vector* v = dovren_controller_u64_vector_create();
        for (uint64_t t : tracks) {
            dovren_controller_u64_vector_add(v, t);
        }
        dovren_controller_select_clips(c(), v, style, from, to);
        dovren_controller_u64_vector_release(v);
    }
    // Selection flags of a track's clips in index order. The clip count is asked again each round,
    // and an unknown track gives an empty vector since its count reads 0.
    std::vector<bool> selection(uint64_t track_id) {
        std::vector<bool> out;
        for (uint64_t i = 0; i < dovren_controller_get_number_of_clips(c(), track_id); ++i) {
            out.push_back(dovren_clip_is_selected(c(), clip(track_id, i)));
        }
        return out;
    }

    // Filled by dovren_controller_create in each fixture instance. gtest builds a fresh fixture
    // per test, so every test starts from a new project.
    Controller controller{dovren_controller_create()};
};

// The defaults a project starts with. Its single track is both armed and selected, and the sample
// rate reads 0 until the application sets one.
TEST_F(CApi, NewControllerHoldsANewProject) {
    EXPECT_EQ(dovren_controller_get_number_of_tracks(c()), 1u);
    EXPECT_EQ(track(0), 1u);
    EXPECT_EQ(track(1), kAbsent);
    EXPECT_EQ(dovren_controller_index_of_armed_track(c()), 0);
    EXPECT_EQ(dovren_controller_index_of_selected_track(c()), 0);
    EXPECT_EQ(take(dovren_track_copy_name(c(), 1)), "Untitled Track");
    EXPECT_EQ(dovren_project_get_master_gain(c()), 1.0);
    EXPECT_EQ(dovren_project_get_pixels_per_second(c()), 24.0);
    EXPECT_EQ(dovren_project_get_samples_per_second(c()), 0u);
    EXPECT_FALSE(dovren_controller_can_undo(c()));
    EXPECT_EQ(dovren_controller_add_track(c(), 1), 2u);  // first id handed out is 2
}

TEST_F(CApi, ProjectSettings) {
    // The return is the gain actually stored: 3.0 is clamped to 1.0, so the later undo lands on
    // 1.0, not on 3.0.
    EXPECT_EQ(dovren_controller_set_master_gain(c(), 3.0), 1.0);
    EXPECT_TRUE(dovren_controller_can_undo(c()));  // recorded even when clamped
    dovren_controller_set_master_gain(c(), 0.25);
    // Undo takes back only the 0.25 step, giving the clamped 1.0, and redo reapplies 0.25.
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_project_get_master_gain(c()), 1.0);
    dovren_controller_redo(c());
    EXPECT_EQ(dovren_project_get_master_gain(c()), 0.25);

    // Zoom, playhead and sample rate change directly.
    EXPECT_EQ(dovren_controller_set_pixels_per_second(c(), 0.1), 0.25);
    // Zoom is held to 0.25..24000 px/s: 0.1 comes back as 0.25 and 30000 as 24000, each the stored
    // value.
    EXPECT_EQ(dovren_controller_set_pixels_per_second(c(), 30000), 24000.0);
    // The playhead takes negative times as given.
    EXPECT_EQ(dovren_controller_set_playhead_position_in_seconds(c(), -2.5), -2.5);
    EXPECT_EQ(dovren_controller_set_samples_per_second(c(), 48000), 48000u);
    EXPECT_EQ(dovren_project_get_samples_per_second(c()), 48000u);
    // Only the two gain steps are history, so two undos empty it while zoom 24000 and playhead
    // -2.5 remain.
    dovren_controller_undo(c());
    dovren_controller_undo(c());
    EXPECT_FALSE(dovren_controller_can_undo(c()));
    EXPECT_EQ(dovren_project_get_pixels_per_second(c()), 24000.0);
    EXPECT_EQ(dovren_project_get_playhead_position_in_seconds(c()), -2.5);
}

TEST_F(CApi, TrackOperations) {
    // add_track takes the insert position: b goes after track 1, then a goes in front, giving the
    // order a, 1, b.
    uint64_t b = dovren_controller_add_track(c(), 1);
    uint64_t a = dovren_controller_add_track(c(), 0);
    EXPECT_EQ(dovren_controller_add_track(c(), 9), kAbsent);  // beyond the end: refused
    ASSERT_EQ(dovren_controller_get_number_of_tracks(c()), 3u);
    EXPECT_EQ(track(0), a);
    EXPECT_EQ(dovren_controller_index_of_track(c(), b), 2);
    // An unknown id reads as index -1.
    EXPECT_EQ(dovren_controller_index_of_track(c(), 999), -1);
    EXPECT_FALSE(dovren_track_is_armed_for_recording(c(), a));  // only the very first track is

    // Swaps that change nothing record nothing.
    while (dovren_controller_can_undo(c())) {
        dovren_controller_undo(c());
    }
    dovren_controller_redo(c());
    dovren_controller_redo(c());
    const bool could_redo = dovren_controller_can_redo(c());
    dovren_controller_swap_tracks(c(), 1, 1);
    dovren_controller_swap_tracks(c(), 0, 5);
    EXPECT_EQ(dovren_controller_can_redo(c()), could_redo);
    // Swapping positions 0 and 2 brings b to the front as one step, and undo puts a back.
    dovren_controller_swap_tracks(c(), 0, 2);
    EXPECT_EQ(track(0), b);
    dovren_controller_undo(c());
    EXPECT_EQ(track(0), a);

    // Rename is one step; mute, solo and gains are direct.
    dovren_controller_set_track_name(c(), b, "Guest");
    dovren_controller_set_track_name(c(), b, "\xC3\x28");  // invalid UTF-8: ignored
    EXPECT_EQ(take(dovren_track_copy_name(c(), b)), "Guest");
    dovren_track_toggle_mute(c(), b);
    dovren_track_toggle_solo(c(), b);
    EXPECT_EQ(dovren_track_set_output_gain(c(), b, 1.7), 1.7);  // unclamped
    // An unknown track answers 0.0.
    EXPECT_EQ(dovren_track_set_input_gain(c(), 999, 0.5), 0.0);
    // One undo reverts the rename only. Mute, solo and output gain were set outside history and
    // keep their values.
    dovren_controller_undo(c());
    EXPECT_EQ(take(dovren_track_copy_name(c(), b)), "Untitled Track");
    EXPECT_TRUE(dovren_track_is_mute(c(), b));
    EXPECT_TRUE(dovren_track_is_solo(c(), b));
    EXPECT_EQ(dovren_track_output_gain(c(), b), 1.7);
    // An unknown track's name copies as empty text.
    EXPECT_EQ(take(dovren_track_copy_name(c(), 999)), "");

    // Selection and arming are exclusive and direct.
    dovren_controller_select_track(c(), b);
    dovren_controller_arm_track_for_recording(c(), b);
    EXPECT_EQ(dovren_controller_index_of_selected_track(c()), 2);
    EXPECT_EQ(dovren_controller_index_of_armed_track(c()), 2);
    EXPECT_FALSE(dovren_track_is_armed_for_recording(c(), 1));
    // Arming an unknown id leaves no track armed, reported as index -1.
    dovren_controller_arm_track_for_recording(c(), 999);
    EXPECT_EQ(dovren_controller_index_of_armed_track(c()), -1);
}

TEST_F(CApi, DeletingATrackIsUndoneWithItsClips) {
    uint64_t second = dovren_controller_add_track(c(), 1);
    // After the path come the source duration (60 s), the source region 0-10 s and the track
    // region 5-15 s, as the region read after undo confirms.
    dovren_controller_add_clip(c(), second, "/take.wav", 60, 0, 10, 5, 15);
    dovren_controller_set_track_name(c(), second, "Guest");
    dovren_track_set_input_gain(c(), second, 0.4);
    dovren_controller_select_track(c(), second);
    dovren_controller_arm_track_for_recording(c(), second);
    dovren_controller_delete_track(c(), 7);  // out of range: nothing
    // Deletes by index, not id: index 1 is the second track.
    dovren_controller_delete_track(c(), 1);
    EXPECT_EQ(dovren_controller_get_number_of_tracks(c()), 1u);
    EXPECT_EQ(dovren_controller_index_of_armed_track(c()), 0);  // passed to the neighbour

    // The list belongs to the caller and is destroyed below.
    DovrenAudioBufferList* files = dovren_controller_copy_audio_buffers_in_use(c());
    // The clip went with its track: a later opening decodes nothing for it.
    EXPECT_EQ(dovren_audio_buffer_list_get_size(files), 0u);
    dovren_audio_buffer_list_destroy(files);

    // One undo brings the track back at index 1 with its name, input gain, clip, selected and
    // armed state, and track 1 disarmed again.
    dovren_controller_undo(c());
    ASSERT_EQ(track(1), second);
    EXPECT_EQ(take(dovren_track_copy_name(c(), second)), "Guest");
    EXPECT_EQ(dovren_track_input_gain(c(), second), 0.4);
    EXPECT_EQ(dovren_controller_index_of_armed_track(c()), 1);
    EXPECT_EQ(dovren_controller_index_of_selected_track(c()), 1);
    EXPECT_FALSE(dovren_track_is_armed_for_recording(c(), 1));
    ASSERT_EQ(dovren_controller_get_number_of_clips(c(), second), 1u);
    DovrenAudioRegion r = dovren_clip_get_track_region(c(), clip(second, 0));
    EXPECT_EQ(r.from, 5.0);
    EXPECT_EQ(r.to, 15.0);
    // Redo deletes it again.
    dovren_controller_redo(c());
    EXPECT_EQ(dovren_controller_get_number_of_tracks(c()), 1u);
}

TEST_F(CApi, ClipQueries) {
    // Source 2-8 s of a 30 s file, placed at 10-16 s on track 1.
    dovren_controller_add_clip(c(), 1, "/a.wav", 30, 2, 8, 10, 16);
    dovren_controller_add_clip(c(), 1, "\xFF\xFE", 30, 0, 1, 0, 1);  // invalid: empty source id
    ASSERT_EQ(dovren_controller_get_number_of_clips(c(), 1), 2u);
    uint64_t id = clip(1, 0);
    EXPECT_EQ(take(dovren_clip_get_source_audio_id(c(), id)), "/a.wav");
    // The clip added with the invalid path exists with an empty id. An unknown clip gives what
    // take turns into "<null>", so the two cases stay distinct.
    EXPECT_EQ(take(dovren_clip_get_source_audio_id(c(), clip(1, 1))), "");
    EXPECT_EQ(take(dovren_clip_get_source_audio_id(c(), 999)), "<null>");
    DovrenAudioRegion s = dovren_clip_get_source_region(c(), id);
    EXPECT_EQ(s.from, 2.0);
    EXPECT_EQ(s.to, 8.0);
    // Fades default to 0.003 s at both ends.
    EXPECT_EQ(dovren_clip_get_fade_in_duration(c(), id), 0.003);
    EXPECT_EQ(dovren_clip_get_fade_out_duration(c(), id), 0.003);
    EXPECT_EQ(dovren_clip_get_source_audio_duration(c(), id), 30.0);
    EXPECT_FALSE(dovren_clip_is_recording(c(), id));
    // The same in one read; an unknown clip reads as all zero.
    const DovrenClipState state = dovren_clip_get_state(c(), id);
    EXPECT_EQ(state.source_region.from, 2.0);
    EXPECT_EQ(state.track_region.to, 16.0);
    EXPECT_EQ(state.fade_out_duration, 0.003);
    EXPECT_FALSE(state.is_selected || state.is_recording);
    EXPECT_EQ(dovren_clip_get_state(c(), 999).track_region.to, 0.0);
    // Index 2 is past the two clips and track 999 is unknown, so both give kAbsent, and the
    // unknown track's count reads 0.
    EXPECT_EQ(clip(1, 2), kAbsent);
    EXPECT_EQ(clip(999, 0), kAbsent);
    EXPECT_EQ(dovren_controller_get_number_of_clips(c(), 999), 0u);
    // Reading the flag clears it: true once after the adds, false on the next read. The undo
    // raises it again.
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()));
    EXPECT_FALSE(dovren_controller_has_track_sequence_updated(c()));
    // Undo removes only the later add, leaving one clip.
    dovren_controller_undo(c());
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()));
    EXPECT_EQ(dovren_controller_get_number_of_clips(c(), 1), 1u);
}

TEST_F(CApi, ClipGainIsAnEditTheEngineHearsOf) {
    dovren_controller_add_clip(c(), 1, "/a.wav", 30, 0, 10, 0, 10);
    const uint64_t id = clip(1, 0);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), 0.0);
    // Read once to clear the flag left by the add, so the later true reads come from the gain
    // edits.
    dovren_controller_has_track_sequence_updated(c());

    dovren_controller_update_clip_gain_db(c(), id, -6.0);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), -6.0);
    EXPECT_EQ(dovren_clip_get_state(c(), id).gain_db, -6.0);
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()));
    // Gain is clamped to 24 dB at the top. The clamped edit is its own step, which the next undo
    // takes back to -6.
    dovren_controller_update_clip_gain_db(c(), id, 100.0);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), 24.0);
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), -6.0);
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()));
    // A second undo returns to the 0 dB default.
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), 0.0);
    dovren_controller_redo(c());
    EXPECT_EQ(dovren_clip_get_state(c(), id).gain_db, -6.0);

    // Several at once: one step.
    dovren_controller_add_clip(c(), 1, "/b.wav", 30, 0, 10, 20, 30);
    const uint64_t other = clip(1, 1);
    const uint64_t ids[] = {id, other};
    const double gains[] = {-9.0, 4.5};
    // Takes parallel arrays of ids and gains plus a count. The return counts the clips changed,
    // and all changes land as one undo step.
    EXPECT_EQ(dovren_controller_update_clip_gains_db(c(), ids, gains, 2), 2u);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), -9.0);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), other), 4.5);
    // One undo restores both clips.
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_clip_get_gain_db(c(), id), -6.0);
    EXPECT_EQ(dovren_clip_get_gain_db(c(), other), 0.0);
    // A null id array or a null controller changes nothing and answers 0.
    EXPECT_EQ(dovren_controller_update_clip_gains_db(c(), nullptr, gains, 2), 0u);
    EXPECT_EQ(dovren_controller_update_clip_gains_db(nullptr, ids, gains, 2), 0u);

    // An unknown clip or a null controller reads 0.0, and the update with a null controller does
    // nothing.
    EXPECT_EQ(dovren_clip_get_gain_db(c(), 999), 0.0);
    EXPECT_EQ(dovren_clip_get_gain_db(nullptr, id), 0.0);
    dovren_controller_update_clip_gain_db(nullptr, id, 3.0);
}

TEST_F(CApi, ClipSelectionStyles) {
    // other is inserted at index 1, after track 1.
    uint64_t other = dovren_controller_add_track(c(), 1);
    // Track 1: clips on (0,5), (8,12), (20,30); the other track: (0,40).
    dovren_controller_add_clip(c(), 1, "/a.wav", 60, 0, 5, 0, 5);
    dovren_controller_add_clip(c(), 1, "/a.wav", 60, 0, 4, 8, 12);
    dovren_controller_add_clip(c(), 1, "/a.wav", 60, 0, 10, 20, 30);
    dovren_controller_add_clip(c(), other, "/b.wav", 60, 0, 40, 0, 40);
    using V = std::vector<bool>;

    // Mono over (10, -1) on track 1: clips ending after 10 s, everything else cleared.
    dovren_controller_select_clip(c(), clip(other, 0));
    // A to of -1 is read as open-ended, as the result shows.
    select({1}, DOVREN_SELECTION_STYLE_MONO, 10, -1);
    EXPECT_EQ(selection(1), (V{false, true, true}));
    EXPECT_EQ(selection(other), (V{false}));

    // Union adds, Toggle twice restores, an unknown style and an empty list change nothing.
    select({other}, DOVREN_SELECTION_STYLE_UNION, 0, 1);
    EXPECT_EQ(selection(other), (V{true}));
    // Toggle flips clips overlapping 4-9: (0,5) and (8,12) on track 1 and (0,40) on other. So
    // {F,T,T},{T} becomes {T,F,T},{F}, and the second toggle gives them back.
    select({1, other}, DOVREN_SELECTION_STYLE_TOGGLE, 4, 9);
    EXPECT_EQ(selection(1), (V{true, false, true}));
    EXPECT_EQ(selection(other), (V{false}));
    select({1, other}, DOVREN_SELECTION_STYLE_TOGGLE, 4, 9);
    EXPECT_EQ(selection(1), (V{false, true, true}));
    EXPECT_EQ(selection(other), (V{true}));
    // 7 is no known style.
    select({1, other}, 7, 0, 100);
    // An empty track list selects nothing, and unlike a non-empty Mono it clears nothing either.
    select({}, DOVREN_SELECTION_STYLE_MONO, 0, 100);
    EXPECT_EQ(selection(1), (V{false, true, true}));
    // Touching the area is not intersecting it.
    select({1}, DOVREN_SELECTION_STYLE_MONO, 5, 8);
    EXPECT_EQ(selection(1), (V{false, false, false}));
    EXPECT_FALSE(dovren_controller_has_selected_clips(c()));  // Mono also cleared the other track

    // Selecting one clip clears every other selection and selects only (20,30).
    dovren_controller_select_clip(c(), clip(1, 2));
    EXPECT_EQ(selection(1), (V{false, false, true}));
    EXPECT_EQ(selection(other), (V{false}));
    // An unknown id still clears the current selection.
    dovren_controller_select_clip(c(), 999);
    EXPECT_FALSE(dovren_controller_has_selected_clips(c()));
    dovren_controller_select_clip(c(), clip(1, 0));
    dovren_controller_deselect_all_clips(c());
    EXPECT_FALSE(dovren_controller_has_selected_clips(c()));
    dovren_controller_select_clips(c(), nullptr, 1, 0, 1);  // no vector: nothing
}

TEST_F(CApi, Chapters) {
    // Starts are 30, 10 and 10. The list is kept by start, so the 30 s chapter is last.
    dovren_controller_add_chapter(c(), 30);
    dovren_controller_add_chapter(c(), 10);
    dovren_controller_add_chapter(c(), 10);
    ASSERT_EQ(dovren_controller_get_number_of_chapters(c()), 3u);
    uint64_t first = dovren_controller_get_chapter_id_at_index(c(), 0);
    uint64_t second = dovren_controller_get_chapter_id_at_index(c(), 1);
    uint64_t last = dovren_controller_get_chapter_id_at_index(c(), 2);
    EXPECT_LT(first, second);  // equal starts: ascending id
    EXPECT_EQ(dovren_chapter_from_sec(c(), last), 30.0);
    EXPECT_EQ(dovren_controller_get_chapter_id_at_index(c(), 3), kAbsent);
    EXPECT_EQ(take(dovren_chapter_copy_title(c(), first)), "Untitled Chapter");

    // The title is stored as the given text, and the next, invalid title leaves it in place.
    dovren_chapter_set_title(c(), first, "Intro \xE2\x80\x94 welcome");
    dovren_chapter_set_title(c(), first, "\xED\xA0\x80");  // a UTF-16 surrogate: invalid
    EXPECT_EQ(take(dovren_chapter_copy_title(c(), first)), "Intro \xE2\x80\x94 welcome");
    // The argument is the new start: 10 becomes 50, not 60.
    dovren_controller_shift_chapter(c(), first, 50);
    EXPECT_EQ(dovren_chapter_from_sec(c(), first), 50.0);
    EXPECT_EQ(dovren_controller_get_chapter_id_at_index(c(), 0), first);  // not re-sorted
    // Title and move are separate steps: the first undo restores the start, the second the title.
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_chapter_from_sec(c(), first), 10.0);
    dovren_controller_undo(c());
    EXPECT_EQ(take(dovren_chapter_copy_title(c(), first)), "Untitled Chapter");

    // Chapter selection holds one chapter: selecting first drops second, and deselect_chapter
    // takes no id and clears it.
    dovren_controller_select_chapter(c(), second);
    EXPECT_TRUE(dovren_controller_has_selected_chapters(c()));
    EXPECT_TRUE(dovren_chapter_is_selected(c(), second));
    dovren_controller_select_chapter(c(), first);
    EXPECT_FALSE(dovren_chapter_is_selected(c(), second));
    dovren_controller_deselect_chapter(c());
    EXPECT_FALSE(dovren_controller_has_selected_chapters(c()));

    // Deleting second removes one of three chapters. The unknown id is ignored.
    dovren_controller_delete_chapter(c(), second);
    dovren_controller_delete_chapter(c(), 999);
    EXPECT_EQ(dovren_controller_get_number_of_chapters(c()), 2u);
    // A read clears the flag, so two reads in a row cannot both answer true here.
    EXPECT_FALSE(dovren_controller_has_track_sequence_updated(c()) &&
                 dovren_controller_has_track_sequence_updated(c()));
    // Undo puts second back at index 1, between first and the 30 s chapter.
    dovren_controller_undo(c());
    EXPECT_EQ(dovren_controller_get_chapter_id_at_index(c(), 1), second);
    // An unknown chapter gives a 0.0 start and an empty title.
    EXPECT_EQ(dovren_chapter_from_sec(c(), 999), 0.0);
    EXPECT_EQ(take(dovren_chapter_copy_title(c(), 999)), "");
}

TEST_F(CApi, PluginSlots) {
    uint64_t guest = dovren_controller_add_track(c(), 1);
    // Four state bytes handed to the master slot and read back below.
    const uint8_t state[] = {0, 1, 2, 250};
    uint64_t new_id = 0;
    uint64_t replaced = 0;
    // Track -1 addresses the master bus. The outputs receive the new slot id and the id it
    // displaced, kAbsent when the slot was empty.
    dovren_controller_mount_plugin(c(), -1, 0, "builtin.limiter", "Limiter", state, 4, &new_id,
                                   &replaced);
    EXPECT_NE(new_id, kAbsent);
    EXPECT_EQ(replaced, kAbsent);
    uint64_t master = new_id;
    // Any negative track id reaches the master bus, -5 included.
    EXPECT_EQ(dovren_controller_get_plugin_slot_id(c(), -5, 0), master);

    // An unknown track fills both outputs with kAbsent.
    dovren_controller_mount_plugin(c(), 12345, 0, "d", "n", nullptr, 0, &new_id, &replaced);
    EXPECT_EQ(new_id, kAbsent);
    EXPECT_EQ(replaced, kAbsent);
    // Presets both outputs to see whether a refused mount writes them.
    new_id = replaced = 7;
    dovren_controller_mount_plugin(c(), 1, 0, "\xC0\xAF", "n", nullptr, 0, &new_id, &replaced);
    EXPECT_EQ(new_id, 7u);  // invalid UTF-8: nothing written
    // Positions run 0-3, so 9 is refused, and this refusal does write kAbsent.
    dovren_controller_mount_plugin(c(), 1, 9, "d", "n", nullptr, 0, &new_id, &replaced);
    EXPECT_EQ(new_id, kAbsent);  // no such position

    // guest is an unsigned id, cast to the signed track parameter.
    dovren_controller_mount_plugin(c(), static_cast<int64_t>(guest), 3, "vst3.comp", "Comp",
                                   nullptr, 0, &new_id, &replaced);
    uint64_t comp = new_id;
    dovren_controller_mount_plugin(c(), 1, 1, "builtin.gate", "Gate", nullptr, 0, &new_id,
                                   &replaced);
    uint64_t gate = new_id;
    // Mounting into the occupied slot 3 of guest replaces comp and reports it. comp then has no
    // state: size -1.
    dovren_controller_mount_plugin(c(), static_cast<int64_t>(guest), 3, "vst3.eq", "EQ", nullptr, 0,
                                   &new_id, &replaced);
    EXPECT_EQ(replaced, comp);
    EXPECT_EQ(dovren_controller_get_plugin_state_size(c(), comp), -1);
    uint64_t eq = new_id;

    EXPECT_EQ(take(dovren_controller_copy_plugin_name(c(), master)), "Limiter");
    EXPECT_EQ(take(dovren_controller_copy_plugin_description_id(c(), master)), "builtin.limiter");
    EXPECT_EQ(take(dovren_controller_copy_plugin_name(c(), 999)), "");
    // The copy needs room for the whole state: a 3-byte capacity fails, 4 bytes succeeds.
    ASSERT_EQ(dovren_controller_get_plugin_state_size(c(), master), 4);
    uint8_t copy[4] = {};
    EXPECT_FALSE(dovren_controller_copy_plugin_state(c(), master, 3, copy));
    EXPECT_TRUE(dovren_controller_copy_plugin_state(c(), master, 4, copy));
    EXPECT_TRUE(std::equal(copy, copy + 4, state));
    const uint8_t bigger[] = {9, 9, 9, 9, 9, 9};
    // New state replaces the old one whole, here growing it from 4 to 6 bytes.
    dovren_controller_set_plugin_state(c(), master, bigger, 6);
    EXPECT_EQ(dovren_controller_get_plugin_state_size(c(), master), 6);
    dovren_controller_set_is_plugin_bypassed(c(), gate, true);
    EXPECT_TRUE(dovren_controller_get_is_plugin_bypassed(c(), gate));
    // An unknown slot reads as not bypassed.
    EXPECT_FALSE(dovren_controller_get_is_plugin_bypassed(c(), 999));

    // The list: tracks in ascending id (positions 0-3), then the master bus.
    auto list_entries = [&] {
        DovrenPluginSlotList* list = dovren_controller_create_plugin_slot_list(c());
        std::vector<std::array<uint64_t, 3>> out;
        for (uint64_t i = 0; i < dovren_plugin_slot_list_get_size(list); ++i) {
            out.push_back({dovren_plugin_slot_list_get_track_id_at_index(list, i),
                           dovren_plugin_slot_list_get_slot_index_at_index(list, i),
                           dovren_plugin_slot_list_get_slot_id_at_index(list, i)});
        }
        dovren_plugin_slot_list_release(list);
        return out;
    };
    using E = std::vector<std::array<uint64_t, 3>>;
    // The master bus entry carries kAbsent as its track id and comes last.
    EXPECT_EQ(list_entries(), (E{{1, 1, gate}, {guest, 3, eq}, {kAbsent, 0, master}}));

    // Swaps track 1 slot 1 with master slot 2. The master slot was empty, so gate moves to the
    // master and track 1 keeps no slot.
    dovren_controller_swap_plugins(c(), 1, 1, -1, 2);
    EXPECT_EQ(list_entries(), (E{{guest, 3, eq}, {kAbsent, 0, master}, {kAbsent, 2, gate}}));
    uint64_t removed = 0;
    // Unmount reports the removed id. An empty slot or an unknown track reports kAbsent.
    dovren_controller_unmount_plugin(c(), -1, 2, &removed);
    EXPECT_EQ(removed, gate);
    dovren_controller_unmount_plugin(c(), -1, 2, &removed);
    EXPECT_EQ(removed, kAbsent);
    dovren_controller_unmount_plugin(c(), 4242, 0, &removed);
    EXPECT_EQ(removed, kAbsent);
    // None of this is history or arrangement.
    EXPECT_EQ(dovren_controller_can_undo(c()), true);  // only the track add
    // Undoing the guest add empties the history.
    dovren_controller_undo(c());
    EXPECT_FALSE(dovren_controller_can_undo(c()));
}

// Every query on a null handle answers a neutral value (0, kAbsent, -1, empty text, a null list),
// and each release or destroy takes null without effect.
TEST(CApiBoundary, NullHandlesAndBadIndexesAnswerNeutralValues) {
    DovrenController* none = nullptr;
    EXPECT_EQ(dovren_controller_get_number_of_tracks(none), 0u);
    EXPECT_EQ(dovren_controller_get_track_id_at_index(none, 0), kAbsent);
    EXPECT_EQ(dovren_controller_index_of_armed_track(none), -1);
    EXPECT_EQ(take(dovren_track_copy_name(none, 1)), "");
    EXPECT_EQ(take(dovren_chapter_copy_title(none, 1)), "");
    EXPECT_EQ(dovren_controller_copy_audio_buffers_in_use(none), nullptr);
    EXPECT_EQ(dovren_audio_buffer_list_get_size(nullptr), 0u);
    EXPECT_EQ(dovren_plugin_slot_list_get_size(nullptr), 0u);
    EXPECT_EQ(dovren_plugin_slot_list_get_slot_id_at_index(nullptr, 0), kAbsent);
    EXPECT_FALSE(dovren_controller_can_undo(none));
    dovren_controller_undo(none);
    dovren_controller_add_clip(none, 1, "/a.wav", 1, 0, 1, 0, 1);
    dovren_controller_u64_vector_add(nullptr, 3);
    dovren_controller_u64_vector_release(nullptr);
    dovren_audio_buffer_list_destroy(nullptr);
    dovren_plugin_slot_list_release(nullptr);
    dovren_c_string_release(nullptr);
    dovren_controller_destroy(nullptr);

    // A real controller given bad arguments: empty lists, null texts, null state buffers and
    // indexes past the end.
    Controller controller{dovren_controller_create()};
    DovrenController* c = controller.get();
    DovrenAudioBufferList* files = dovren_controller_copy_audio_buffers_in_use(c);
    EXPECT_EQ(dovren_audio_buffer_list_get_size(files), 0u);
    // Index 5 of an empty list copies as empty text.
    EXPECT_EQ(take(dovren_audio_buffer_list_copy_at_index(files, 5)), "");
    dovren_audio_buffer_list_destroy(files);
    DovrenPluginSlotList* slots = dovren_controller_create_plugin_slot_list(c);
    EXPECT_EQ(dovren_plugin_slot_list_get_track_id_at_index(slots, 0), kAbsent);
    dovren_plugin_slot_list_release(slots);
    // Null name and title are passed in, and the calls must return normally.
    dovren_controller_set_track_name(c, 1, nullptr);
    dovren_chapter_set_title(c, 1, nullptr);
    // A null description, and a null state with a nonzero size, are both refused: slot 0 of track
    // 1 stays empty.
    dovren_controller_mount_plugin(c, 1, 0, nullptr, "n", nullptr, 0, nullptr, nullptr);
    dovren_controller_mount_plugin(c, 1, 0, "d", "n", nullptr, 5, nullptr, nullptr);
    EXPECT_EQ(dovren_controller_get_plugin_slot_id(c, 1, 0), kAbsent);
    // With no buffer, the copy fails.
    EXPECT_FALSE(dovren_controller_copy_plugin_state(c, 1, 0, nullptr));
    dovren_controller_set_plugin_state(c, 1, nullptr, 10);
    // No clip has been added, so clip 1 does not exist and reads like the unknown clip earlier.
    EXPECT_EQ(take(dovren_clip_get_source_audio_id(c, 1)), "<null>");
    DovrenAudioRegion r = dovren_clip_get_track_region(c, 12);
    EXPECT_EQ(r.from, 0.0);
    // The largest index deletes and swaps nothing, and one track remains.
    dovren_controller_delete_track(c, ~uint64_t{0});
    dovren_controller_swap_tracks(c, ~uint64_t{0}, 0);
    EXPECT_EQ(dovren_controller_get_number_of_tracks(c), 1u);
}

}  // namespace
