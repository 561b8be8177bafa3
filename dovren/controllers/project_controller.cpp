// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/project_controller.h"

#include <algorithm>

namespace dovren {

// The cases match the enum's own underlying values (Mono 1, Union 2, Toggle 3), so casting a
// SelectionStyle to an integer and passing it back gives the same style.
SelectionStyle selection_style_from(std::int64_t value) {
    switch (value) {
        case 1:
            return SelectionStyle::Mono;
        case 2:
            return SelectionStyle::Union;
        case 3:
            return SelectionStyle::Toggle;
        default:
            return SelectionStyle::Empty;
    }
}

void ProjectController::reset_project(DataSource data_source) {
    // A loaded document carries no indexes; a new project's are rebuilt the same way.
    data_source.reset_chapter_order();
    data_source.reset_clip_id_for_track();
    // An empty track order is reset from the tracks. A non-empty one, such as one read from a
    // file, is kept, and only its id-to-index lookup is rebuilt.
    if (data_source.track_order().empty()) {
        data_source.reset_track_order();
    } else {
        data_source.reset_track_id_index();
    }
    history_.reset(std::move(data_source));
    // The clipboard, the cached selection bounds and the recording list all refer to clips and
    // tracks of the previous project, so none of them may outlive it.
    clipboard_.clear();
    selection_area_.reset();
    recording_.clear();
}

double ProjectController::set_master_gain(double gain) {
    // The clamped value is what the undo step records and what the caller gets back, so the UI
    // shows the gain actually stored rather than the one requested.
    const double stored = Project::clamp_gain(gain);
    history_.execute(op::ProjectUpdate{{project_state::MasterGain{stored}}});
    return stored;
}

void ProjectController::set_export_settings(const ExportSettings& settings) {
    // Goes through ds() rather than history_.execute, so no undo step is recorded.
    ds().project_mut().set_export_settings(settings);
}

double ProjectController::set_pixels_per_second(double value) {
    // Answers whatever the project stored, which may differ from `value` if the setter adjusts it;
    // this is also a direct change with no undo step.
    return ds().project_mut().set_pixels_per_second(value);
}

double ProjectController::move_playhead_position_to(double seconds) {
    // Answers `seconds` exactly as given, not a value read back from the project.
    ds().project_mut().set_playhead_position_in_seconds(seconds);
    return seconds;
}

std::uint64_t ProjectController::set_sample_rate(std::uint64_t rate) {
    // The device's rate, not saved: opening a device changes nothing to autosave.
    history_.data_source_mut_unsaved().project_mut().set_sample_rate(rate);
    return rate;
}

// An index past the end answers nothing instead of failing; for example, with 3 tracks, index 3
// gives nullopt.
std::optional<TrackId> ProjectController::track_id_at_index(std::size_t index) const {
    const auto& order = data_source().track_order();
    if (index >= order.size()) {
        return std::nullopt;
    }
    return order[index];
}

std::optional<std::size_t> ProjectController::index_of_track(TrackId id) const {
    return data_source().index_of_track(id);
}

std::optional<std::size_t> ProjectController::index_of_armed_track() const {
    // The search follows the iteration order of tracks(), not the display order. If several tracks
    // are armed, the one found first here is reported, which need not be the one with the lowest
    // index.
    for (const auto& [id, track] : data_source().tracks()) {
        if (track.is_armed_for_recording()) {
            return data_source().index_of_track(id);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ProjectController::index_of_selected_track() const {
    // Like index_of_armed_track: the first selected track in tracks() order wins, whatever its
    // position on screen.
    for (const auto& [id, track] : data_source().tracks()) {
        if (track.is_selected()) {
            return data_source().index_of_track(id);
        }
    }
    return std::nullopt;
}

TrackId ProjectController::add_track(std::size_t index) {
    // The id is taken from the data source before the step runs, so the caller gets the id that
    // the TrackAdd will carry.
    TrackId id = ds().get_next_track_id();
    Track track(id);
    track.set_input_channels({lowest_free_input()});
    history_.execute(op::TrackAdd{std::move(track), index});
    return id;
}

std::uint16_t ProjectController::lowest_free_input(std::span<const std::uint16_t> also) const {
    // A flag per device input: channels at or above input_channel_count_ are ignored. For example,
    // with 4 inputs, tracks on {0,1} and `also` = {2}, the answer is 3; when every flag is set, or
    // the count is 0, the answer is 0.
    std::vector<bool> used(input_channel_count_, false);
    for (const std::uint16_t channel : also) {
        if (channel < used.size())
            used[channel] = true;
    }
    for (const auto& [id, track] : data_source().tracks()) {
        for (const std::uint16_t channel : track.input_channels()) {
            if (channel < used.size())
                used[channel] = true;
        }
    }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? 0 : static_cast<std::uint16_t>(free - used.begin());
}

bool ProjectController::set_track_input_channels(TrackId id, InputChannels channels) {
    const auto track = get_track(id);
    // An unknown track or invalid channels answer false. Equal channels answer true but record no
    // step, so a caller can treat "unchanged" as success.
    if (!track || !valid_input_channels(channels))
        return false;
    if (track->get().input_channels() != channels)
        history_.execute(op::TrackUpdate{id, {track_state::InputChannels{std::move(channels)}}});
    return true;
}

void ProjectController::set_input_channel_count(std::size_t count) {
    // Capping here keeps the flag vector in lowest_free_input no larger than kMostInputChannels.
    input_channel_count_ = std::min<std::size_t>(count, kMostInputChannels);
}

void ProjectController::swap_tracks(std::size_t a, std::size_t b) {
    const std::size_t n = number_of_tracks();
    // Equal or out-of-range indexes return quietly, so no undo step is left that swaps nothing.
    if (a == b || a >= n || b >= n) {
        return;
    }
    history_.execute(op::TrackOrderSwap{a, b});
}

void ProjectController::delete_track(std::size_t index) {
    if (index >= number_of_tracks()) {
        return;
    }
    // The track's clips go with it, in the same undo step: a clip of no track
    // would stay in the file, unseen, and its audio be decoded at every opening.
    const TrackId id = data_source().track_order()[index];
    // The clip deletions are placed in the batch before the TrackDelete, so undo brings the track
    // and its clips back together.
    op::Batch batch;
    const auto clips = data_source().clips_of_track(id);
    for (ClipId clip : std::vector<ClipId>(clips.begin(), clips.end()))
        batch.ops.emplace_back(op::ClipDelete{clip});
    batch.ops.emplace_back(op::TrackDelete{index});
    history_.execute(std::move(batch));
}

void ProjectController::set_track_name(TrackId id, std::string name) {
    // An unknown id is skipped. The name is not compared with the current one, so renaming a track
    // to its own name still records a step.
    if (!get_track(id)) {
        return;
    }
    history_.execute(op::TrackUpdate{id, {track_state::Name{std::move(name)}}});
}

void ProjectController::select_track(TrackId id) {
    // A direct, never-undone change on every track in the order: only `id` ends selected, and an
    // unknown id deselects them all. The order is copied because ds() hands out mutable access to
    // the same data source that owns it.
    for (TrackId other : std::vector<TrackId>(data_source().track_order())) {
        if (auto track = ds().get_track_mut(other)) {
            track->get().set_selected(other == id);
        }
    }
}

void ProjectController::arm_track(TrackId id) {
    // The same pattern as select_track: only `id` ends armed, and an id that matches no track
    // disarms every track.
    for (TrackId other : std::vector<TrackId>(data_source().track_order())) {
        if (auto track = ds().get_track_mut(other)) {
            track->get().set_armed_for_recording(other == id);
        }
    }
}

void ProjectController::set_track_armed(TrackId id, bool armed) {
    // An unknown id changes nothing.
    if (auto track = ds().get_track_mut(id)) {
        track->get().set_armed_for_recording(armed);
    }
}

std::size_t ProjectController::number_of_clips_at(TrackId id) const {
    return data_source().clips_of_track(id).size();
}

std::optional<ClipId> ProjectController::clip_id_at_index(TrackId id, std::size_t index) const {
    // An index past the track's clip count answers nothing.
    auto clips = data_source().clips_of_track(id);
    if (index >= clips.size()) {
        return std::nullopt;
    }
    return clips[index];
}

ClipId ProjectController::add_clip(TrackId track_id, std::string source_audio_id,
                                   double source_audio_duration, AudioRegion source_region,
                                   AudioRegion track_region) {
    // The clip gets the default fade at both ends and is added as one ClipAdd with no
    // consolidation step, unlike import_clip.
    ClipId id = ds().get_next_clip_id();
    history_.execute(op::ClipAdd{Clip(id, track_id, std::move(source_audio_id),
                                      source_audio_duration, source_region, track_region,
                                      default_fade_duration, default_fade_duration)});
    return id;
}

std::optional<ChapterId> ProjectController::chapter_id_at_index(std::size_t index) const {
    const auto& order = data_source().chapter_order();
    if (index >= order.size()) {
        return std::nullopt;
    }
    return order[index];
}

ChapterId ProjectController::add_new_chapter(double from_sec) {
    // The id is reserved before the ChapterAdd, so it can be answered right after the step runs.
    ChapterId id = ds().get_next_chapter_id();
    history_.execute(op::ChapterAdd{Chapter(id, from_sec)});
    return id;
}

void ProjectController::delete_chapter(ChapterId id) {
    // Unlike set_track_name, no lookup is made first; the id goes straight to history_.
    history_.execute(op::ChapterDelete{id});
}

void ProjectController::shift_chapter(ChapterId id, double from_sec) {
    history_.execute(op::ChapterUpdate{id, {chapter_state::FromSec{from_sec}}});
}

void ProjectController::set_chapter_title(ChapterId id, std::string title) {
    history_.execute(op::ChapterUpdate{id, {chapter_state::Title{std::move(title)}}});
}

void ProjectController::select_chapter(ChapterId id) {
    // A direct change: every chapter but `id` is deselected. The lookup is dereferenced unchecked
    // because each id comes from chapters() itself.
    for (const auto& [other, chapter] : data_source().chapters()) {
        ds().get_chapter_mut(other)->get().set_selected(other == id);
    }
}

void ProjectController::deselect_chapter() {
    for (const auto& [other, chapter] : data_source().chapters()) {
        ds().get_chapter_mut(other)->get().set_selected(false);
    }
}

bool ProjectController::has_selected_chapters() const {
    // True as soon as one chapter is selected; false when there are no chapters.
    for (const auto& [id, chapter] : data_source().chapters()) {
        if (chapter.is_selected()) {
            return true;
        }
    }
    return false;
}

}  // namespace dovren
