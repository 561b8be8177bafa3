// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/project_controller.h"

namespace dovren {

namespace {

// One key for the whole recording: its takes come and go as one step.
std::string continuation_key(ClipId first) {
    // Start and stop both key on the first take's clip, so the two history steps join; for
    // example, a first clip id of 7 gives "recording_7".
    return "recording_" + std::to_string(first.get());
}

}  // namespace

// Records a single take into the first armed track in track order. It does nothing when no track
// is armed.
void ProjectController::start_recording(std::string path) {
    for (const TrackId id : data_source().track_order()) {
        const auto track = data_source().get_track(id);
        if (track && track->get().is_armed_for_recording()) {
            start_recording(std::vector<TakeStart>{{id, std::move(path)}});
            return;
        }
    }
}

// Ignored while a recording runs. Takes aimed at missing or unarmed tracks are skipped, and if
// none remain, nothing is recorded or executed.
void ProjectController::start_recording(std::vector<TakeStart> takes) {
    if (!recording_.empty()) {
        return;
    }
    std::vector<Operation> adds;
    const double at = get_project().playhead_position_in_seconds();
    for (TakeStart& start : takes) {
        const auto track = data_source().get_track(start.track_id);
        if (!track || !track->get().is_armed_for_recording()) {
            continue;
        }
        // Each take gets its own new id and starts empty at the playhead: the source region is
        // {0,0} and the track region is {at,at}.
        const ClipId id = ds().get_next_clip_id();
        recording_.push_back(RecordingInfo{start.track_id, id});
        Clip take(id, start.track_id, std::move(start.path), 0.0, {0.0, 0.0}, {at, at},
                  default_fade_duration, default_fade_duration);
        take.set_is_recording(true);
        adds.emplace_back(op::ClipAdd{std::move(take)});
    }
    if (adds.empty()) {
        return;
    }
    if (has_selected_clips()) {
        deselect_all_clips();
    }
    // Opens the step; nothing reaches the undo history until the takes end.
    history_.execute(Operation::continue_with(false, continuation_key(recording_.front().clip_id),
                                              op::Batch{std::move(adds)}));
}

// Stretches each take's track end to the playhead and its source end by the same amount. For
// example, track {5,5}, source {0,0} and playhead 8 give track {5,8}, source {0,3} and duration 3.
// Takes whose clip has gone are skipped and left out of the returned ids.
std::vector<ClipId> ProjectController::update_recording_process() {
    std::vector<ClipId> grown;
    const double playhead = get_project().playhead_position_in_seconds();
    for (const RecordingInfo& info : recording_) {
        auto found = ds().get_clip_mut(info.clip_id);
        if (!found) {
            continue;
        }
        const Clip& take = found->get();
        AudioRegion t = take.track_region();
        AudioRegion s = take.source_region();
        s.to_sec += playhead - t.to_sec;
        t.to_sec = playhead;
        // A direct change: the growth of a take is not history.
        ds().update_clip(take.id(), {clip_state::TrackRegion{t}, clip_state::SourceRegion{s}});
        // Keeps the source duration equal to the source region's length as the take grows.
        found->get().set_source_audio_duration(s.to_sec - s.from_sec);
        grown.push_back(info.clip_id);
    }
    return grown;
}

// Every take that still exists receives the same dropouts.
void ProjectController::set_recording_dropouts(Dropouts dropouts) {
    for (const RecordingInfo& info : recording_) {
        if (auto take = ds().get_clip_mut(info.clip_id))
            take->get().set_dropouts(dropouts);
    }
}

// recording_ is emptied first, so a second call returns false. Takes whose clip has vanished are
// left out of the closing batch, which ends the continuation opened at start.
bool ProjectController::stop_recording() {
    const std::vector<RecordingInfo> infos = std::exchange(recording_, {});
    if (infos.empty()) {
        return false;
    }
    std::vector<Operation> consolidations;
    for (const RecordingInfo& info : infos) {
        if (auto take = ds().get_clip_mut(info.clip_id)) {
            take->get().set_is_recording(false);
            consolidations.emplace_back(op::ClipConsolidate{info.clip_id});
        }
    }
    history_.execute(Operation::continue_with(true, continuation_key(infos.front().clip_id),
                                              op::Batch{std::move(consolidations)}));
    return true;
}

}  // namespace dovren
