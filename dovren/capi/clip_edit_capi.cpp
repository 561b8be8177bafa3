// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include "capi/c_boundary.h"

using dovren::AudioRegion;
using dovren::ClipId;
using dovren::ProjectController;
using dovren::TrackId;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

extern "C" {

// Takes a track index, not a TrackId. An index at or past number_of_tracks, such as 3 with three
// tracks, answers kAbsentId before import_clip is reached. Non-finite times also answer kAbsentId,
// and an unreadable source id becomes an empty string.
uint64_t dovren_controller_import_clip(DovrenController* controller, uint64_t track_index,
                                       const char* source_audio_id, double duration, double start) {
    if (!dovren::capi::all_finite(duration, start))
        return dovren::kAbsentId;
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        if (track_index >= p.number_of_tracks()) {
            return dovren::kAbsentId;
        }
        // The new clip's id is unwrapped with get() into the plain number C sees.
        return p
            .import_clip(track_index, dovren::capi::utf8_arg(source_audio_id).value_or(""),
                         duration, start)
            .get();
    });
}

// A NaN or infinite duration leaves the fade untouched.
void dovren_controller_update_clip_fade_in(DovrenController* controller, uint64_t clip_id,
                                           double seconds) {
    if (!dovren::capi::all_finite(seconds))
        return;
    with_controller_void(
        controller, [&](ProjectController& p) { p.update_clip_fade_in(ClipId(clip_id), seconds); });
}

void dovren_controller_update_clip_fade_out(DovrenController* controller, uint64_t clip_id,
                                            double seconds) {
    if (!dovren::capi::all_finite(seconds))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.update_clip_fade_out(ClipId(clip_id), seconds);
    });
}

void dovren_controller_update_clip_gain_db(DovrenController* controller, uint64_t clip_id,
                                           double gain_db) {
    with_controller_void(
        controller, [&](ProjectController& p) { p.update_clip_gain_db(ClipId(clip_id), gain_db); });
}

// clip_ids and gains_db are parallel arrays of count entries each, so entry i sets clip
// clip_ids[i] to gains_db[i]. With count 0 both may be null. The answer is what
// update_clip_gains_db returns, or 0 for a null handle or an exception.
uint64_t dovren_controller_update_clip_gains_db(DovrenController* controller,
                                                const uint64_t* clip_ids, const double* gains_db,
                                                uint64_t count) {
    if (count > 0 && (clip_ids == nullptr || gains_db == nullptr))
        return 0;
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        std::vector<ProjectController::ClipGain> gains;
        gains.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            gains.push_back({ClipId(clip_ids[i]), gains_db[i]});
        return static_cast<uint64_t>(p.update_clip_gains_db(gains));
    });
}

// froms and tos pair up by index into spans, so froms[i] must belong with tos[i]; a count of 0
// allows null arrays and passes an empty list on.
uint64_t dovren_controller_remove_time(DovrenController* controller, const double* froms,
                                       const double* tos, uint64_t count, double fade_seconds) {
    if (count > 0 && (froms == nullptr || tos == nullptr))
        return 0;
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        std::vector<AudioRegion> spans;
        spans.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            spans.push_back({froms[i], tos[i]});
        return static_cast<uint64_t>(p.remove_time(spans, fade_seconds));
    });
}

// Both new track bounds must be finite or the clip keeps its region.
void dovren_controller_adjust_clip_region(DovrenController* controller, uint64_t clip_id,
                                          double track_from, double track_to) {
    if (!dovren::capi::all_finite(track_from, track_to))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.adjust_clip_track_region(ClipId(clip_id), track_from, track_to);
    });
}

// Both offsets are relative, and track_offset counts tracks and may be negative. A non-finite time
// offset answers false without reaching the model.
bool dovren_controller_shift_clip(DovrenController* controller, int64_t track_offset,
                                  double time_offset) {
    if (!dovren::capi::all_finite(time_offset))
        return false;
    return with_controller(controller, false, [&](ProjectController& p) {
        return p.shift_clip(track_offset, time_offset);
    });
}

// Answers what confirm_shift_clip_offset_in_time gives for the requested offset, or 0.0 for a null
// handle or an exception.
double dovren_controller_shift_clip_offset_in_time(DovrenController* controller,
                                                   double time_offset) {
    return with_controller(controller, 0.0, [&](ProjectController& p) {
        return p.confirm_shift_clip_offset_in_time(time_offset);
    });
}

// The same pattern for track offsets, with 0 as the neutral answer.
int64_t dovren_controller_shift_clip_offset_in_index(DovrenController* controller,
                                                     int64_t track_offset) {
    return with_controller(controller, int64_t{0}, [&](ProjectController& p) {
        return p.confirm_shift_clip_offset_in_index(track_offset);
    });
}

// first_track_index and end_track_index are indices, not TrackIds, and are passed on as a range to
// copy_clips_in_region.
void dovren_controller_copy_clips_in_region(DovrenController* controller,
                                            uint64_t first_track_index, uint64_t end_track_index,
                                            double from, double to) {
    with_controller_void(controller, [&](ProjectController& p) {
        p.copy_clips_in_region(first_track_index, end_track_index, from, to);
    });
}

// Non-finite bounds make this call a no-op, as in the delete variant below.
void dovren_controller_cut_clips_in_region(DovrenController* controller, uint64_t first_track_index,
                                           uint64_t end_track_index, double from, double to) {
    if (!dovren::capi::all_finite(from, to))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.cut_clips_in_region(first_track_index, end_track_index, from, to);
    });
}

void dovren_controller_delete_clips_in_region(DovrenController* controller,
                                              uint64_t first_track_index, uint64_t end_track_index,
                                              double from, double to) {
    if (!dovren::capi::all_finite(from, to))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.delete_clips_in_region(first_track_index, end_track_index, from, to);
    });
}

void dovren_controller_cut_clip_by_region(DovrenController* controller, uint64_t clip_id,
                                          double from, double to) {
    if (!dovren::capi::all_finite(from, to))
        return;
    with_controller_void(
        controller, [&](ProjectController& p) { p.cut_clip_by_region(ClipId(clip_id), from, to); });
}

void dovren_controller_delete_clip(DovrenController* controller, uint64_t clip_id) {
    with_controller_void(controller, [&](ProjectController& p) { p.delete_clip(ClipId(clip_id)); });
}

void dovren_controller_delete_all_selected_clips(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.delete_selected_clips(); });
}

// A non-finite time is ignored before the handle is checked.
void dovren_controller_remove_gap(DovrenController* controller, uint64_t track_id, double time) {
    if (!dovren::capi::all_finite(time))
        return;
    with_controller_void(controller,
                         [&](ProjectController& p) { p.remove_gap(TrackId(track_id), time); });
}

// False for a null handle or an exception; otherwise whatever delete_clip_and_remove_gap reports.
bool dovren_controller_delete_clip_and_remove_gap(DovrenController* controller, uint64_t clip_id) {
    return with_controller(controller, false, [&](ProjectController& p) {
        return p.delete_clip_and_remove_gap(ClipId(clip_id));
    });
}

// cut is passed straight through, and copy_clips_to_clipboard decides between copying and cutting.
void dovren_controller_copy_clips_to_clipboard(DovrenController* controller, bool cut) {
    with_controller_void(controller, [&](ProjectController& p) { p.copy_clips_to_clipboard(cut); });
}

bool dovren_controller_can_paste(DovrenController* controller) {
    return with_controller(controller, false, [](ProjectController& p) { return p.can_paste(); });
}

// 0.0 stands for a null handle, an exception, a non-finite start, or paste_clips_start_at giving
// no value, so none of these can be told apart from a paste that answers 0.0.
double dovren_controller_paste_clips_to_track(DovrenController* controller, double start) {
    if (!dovren::capi::all_finite(start))
        return 0.0;
    return with_controller(controller, 0.0, [&](ProjectController& p) {
        return p.paste_clips_start_at(start).value_or(0.0);
    });
}

bool dovren_controller_is_recording(DovrenController* controller) {
    return with_controller(controller, false,
                           [](ProjectController& p) { return p.is_recording(); });
}

// A null or invalid UTF-8 path starts recording with an empty path rather than being refused.
void dovren_controller_start_recording(DovrenController* controller, const char* path) {
    with_controller_void(controller, [&](ProjectController& p) {
        p.start_recording(dovren::capi::utf8_arg(path).value_or(""));
    });
}

// track_ids and paths are parallel arrays of count entries, and both must be non-null even when
// count is 0. The takes are built before the handle is checked and outside the guard, then moved
// into start_recording; each unreadable path becomes an empty string.
void dovren_controller_start_recordings(DovrenController* controller, const uint64_t* track_ids,
                                        const char* const* paths, uint64_t count) {
    if (track_ids == nullptr || paths == nullptr)
        return;
    std::vector<ProjectController::TakeStart> takes;
    for (uint64_t i = 0; i < count; ++i)
        takes.push_back(
            {dovren::TrackId(track_ids[i]), dovren::capi::utf8_arg(paths[i]).value_or("")});
    with_controller_void(controller,
                         [&](ProjectController& p) { p.start_recording(std::move(takes)); });
}

// Each call runs update_recording_process once and reports only the first grown clip, or kAbsentId
// when none grew; dovren_controller_update_recordings reports all of them.
uint64_t dovren_controller_update_recording(DovrenController* controller) {
    return with_controller(controller, dovren::kAbsentId, [](ProjectController& p) {
        const std::vector<dovren::ClipId> grown = p.update_recording_process();
        return grown.empty() ? dovren::kAbsentId : grown.front().get();
    });
}

// Writes at most capacity ids but answers the full count of grown clips, so a caller can see when
// the list was cut short. For example, 5 grown clips with capacity 3 fill clip_ids[0..2] and
// answer 5. A null clip_ids writes nothing. Each call advances the recording, so a call made only
// to learn the count still uses up that update.
uint64_t dovren_controller_update_recordings(DovrenController* controller, uint64_t* clip_ids,
                                             uint64_t capacity) {
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        const std::vector<dovren::ClipId> grown = p.update_recording_process();
        for (uint64_t i = 0; i < grown.size() && i < capacity && clip_ids != nullptr; ++i)
            clip_ids[i] = grown[i].get();
        return static_cast<uint64_t>(grown.size());
    });
}

// Answers stop_recording's result, or false for a null handle or an exception.
bool dovren_controller_end_recording(DovrenController* controller) {
    return with_controller(controller, false,
                           [](ProjectController& p) { return p.stop_recording(); });
}

void dovren_controller_set_recording_dropouts(DovrenController* controller, uint32_t count,
                                              double lost_seconds) {
    // A figure that is not one is stored as none lost rather than refused: the
    // count is what matters.
    const double lost = std::isfinite(lost_seconds) && lost_seconds > 0.0 ? lost_seconds : 0.0;
    with_controller_void(controller, [&](ProjectController& p) {
        p.set_recording_dropouts(dovren::Dropouts{count, lost});
    });
}

// An unreadable source id answers 0.0 without reaching the model, the same value a null handle
// gives.
double dovren_controller_get_source_needed_duration(DovrenController* controller,
                                                    const char* source_audio_id) {
    const std::optional<std::string> source = dovren::capi::utf8_arg(source_audio_id);
    if (!source)
        return 0.0;
    return with_controller(controller, 0.0,
                           [&](ProjectController& p) { return p.source_needed_duration(*source); });
}

// Entries are filtered one by one: a null or invalid id on either side, or a duration that is not
// finite and positive, drops just that entry. With count 3 and to_ids[1] null, two relinks reach
// relink_sources. All three arrays must be non-null even when count is 0.
uint64_t dovren_controller_relink_sources(DovrenController* controller, const char* const* from_ids,
                                          const char* const* to_ids, const double* durations,
                                          uint64_t count) {
    if (from_ids == nullptr || to_ids == nullptr || durations == nullptr)
        return 0;
    std::vector<ProjectController::SourceRelink> relinks;
    for (uint64_t i = 0; i < count; ++i) {
        std::optional<std::string> from = dovren::capi::utf8_arg(from_ids[i]);
        std::optional<std::string> to = dovren::capi::utf8_arg(to_ids[i]);
        if (!from || !to || !dovren::capi::all_finite(durations[i]) || durations[i] <= 0.0)
            continue;
        relinks.push_back({std::move(*from), std::move(*to), durations[i]});
    }
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        return static_cast<uint64_t>(p.relink_sources(relinks));
    });
}

// Entries with an unreadable id or name, or with a non-finite or non-positive duration, are
// skipped, so clip_ids need not line up by index with the input arrays. start_seconds must be
// finite and not negative; otherwise 0 is answered and nothing is imported.
uint64_t dovren_controller_import_onto_new_tracks(DovrenController* controller,
                                                  const char* const* source_audio_ids,
                                                  const double* durations,
                                                  const char* const* track_names, uint64_t count,
                                                  double start_seconds, uint64_t* clip_ids) {
    if (count > 0 &&
        (source_audio_ids == nullptr || durations == nullptr || track_names == nullptr))
        return 0;
    if (!(std::isfinite(start_seconds) && start_seconds >= 0.0))
        return 0;
    return with_controller(controller, uint64_t{0}, [&](ProjectController& p) {
        std::vector<ProjectController::NewTrackImport> imports;
        for (uint64_t i = 0; i < count; ++i) {
            const auto source = dovren::capi::utf8_arg(source_audio_ids[i]);
            const auto name = dovren::capi::utf8_arg(track_names[i]);
            if (!source || !name || !(std::isfinite(durations[i]) && durations[i] > 0.0))
                continue;
            imports.push_back({*source, durations[i], *name});
        }
        const std::vector<ClipId> placed = p.import_onto_new_tracks(imports, start_seconds);
        // No capacity is passed, so clip_ids needs room for every id import_onto_new_tracks
        // answers; a null clip_ids just skips the copy.
        for (std::size_t i = 0; i < placed.size() && clip_ids != nullptr; ++i)
            clip_ids[i] = placed[i].get();
        return static_cast<uint64_t>(placed.size());
    });
}

}  // extern "C"
