// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/project_controller.h"

namespace dovren {

namespace {

std::string continuation_key(ClipId id) {
    return "recording_" + std::to_string(id.get());
}

}  // namespace

void ProjectController::start_recording(std::string path) {
    if (recording_) {
        return;
    }
    std::optional<TrackId> armed;
    for (const auto& [id, track] : data_source().tracks()) {
        if (track.is_armed_for_recording()) {
            armed = id;
            break;
        }
    }
    if (!armed) {
        return;
    }
    if (has_selected_clips()) {
        deselect_all_clips();
    }
    const ClipId id = ds().get_next_clip_id();
    recording_ = RecordingInfo{*armed, id};
    const double at = get_project().playhead_position_in_seconds();
    Clip take(id, *armed, std::move(path), 0.0, {0.0, 0.0}, {at, at}, default_fade_duration,
              default_fade_duration);
    take.set_is_recording(true);
    // Opens the step; nothing reaches the undo history until the take ends.
    history_.execute(Operation::continue_with(false, continuation_key(id), op::ClipAdd{take}));
}

std::optional<ClipId> ProjectController::update_recording_process() {
    if (!recording_) {
        return std::nullopt;
    }
    auto found = ds().get_clip_mut(recording_->clip_id);
    if (!found) {
        return std::nullopt;
    }
    const Clip& take = found->get();
    const double playhead = get_project().playhead_position_in_seconds();
    AudioRegion t = take.track_region();
    AudioRegion s = take.source_region();
    s.to_sec += playhead - t.to_sec;
    t.to_sec = playhead;
    // A direct change: the growth of a take is not history.
    ds().update_clip(take.id(), {clip_state::TrackRegion{t}, clip_state::SourceRegion{s}});
    found->get().set_source_audio_duration(s.to_sec - s.from_sec);
    return recording_->clip_id;
}

bool ProjectController::stop_recording() {
    const std::optional<RecordingInfo> info = std::exchange(recording_, std::nullopt);
    if (!info) {
        return false;
    }
    auto take = ds().get_clip_mut(info->clip_id);
    if (!take) {
        return false;
    }
    take->get().set_is_recording(false);
    history_.execute(Operation::continue_with(true, continuation_key(info->clip_id),
                                              op::ClipConsolidate{info->clip_id}));
    return true;
}

}  // namespace dovren
