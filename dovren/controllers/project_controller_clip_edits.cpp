// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "controllers/project_controller.h"

namespace dovren {

namespace {

// Serves both as the open upper end of a region and as the starting minimum when searching for the
// earliest time.
constexpr double kEndOfProject = std::numeric_limits<double>::max();

// A negative region end stands for the end of the project.
double end_or_max(double to) {
    // For example, -1 becomes kEndOfProject, while 0 stays 0 and so means a region that ends at
    // the project start.
    return to < 0 ? kEndOfProject : to;
}

}  // namespace

std::optional<SelectionArea> ProjectController::compute_selection_area(
    const std::vector<std::reference_wrapper<const Clip>>& clips) const {
    // Stays empty when `clips` is empty or every clip is on a deleted track. The first live clip
    // seeds the bounds with its own index, earliest kEndOfProject and latest 0, so the min/max
    // folds below only tighten them. Clips on track 2 at [5,8] and track 0 at [3,4] give tracks
    // 0..2 and seconds 3..8.
    std::optional<SelectionArea> area;
    for (const Clip& clip : clips) {
        auto index = data_source().index_of_track(clip.track_id());
        if (!index) {
            continue;  // its track was deleted: no index reaches it
        }
        if (!area) {
            area = SelectionArea{*index, *index, kEndOfProject, 0.0};
        }
        area->smallest_track_index = std::min(area->smallest_track_index, *index);
        area->largest_track_index = std::max(area->largest_track_index, *index);
        area->earliest_sec = std::min(area->earliest_sec, clip.track_region().from_sec);
        area->latest_sec = std::max(area->latest_sec, clip.track_region().to_sec);
    }
    return area;
}

std::optional<SelectionArea> ProjectController::selection_area() {
    // The bounds are computed once and then reused until something resets selection_area_;
    // shift_clip and reset_project both do, so each drag starts from fresh bounds.
    if (!selection_area_) {
        selection_area_ = compute_selection_area(data_source().get_all_selected_clips());
    }
    return selection_area_;
}

std::vector<ClipId> ProjectController::clips_in_area(std::size_t first, std::size_t end,
                                                     double from, double to) const {
    std::vector<ClipId> out;
    // `end` is exclusive and clamped to the track count; a range that is empty after clamping
    // answers no ids.
    end = std::min(end, number_of_tracks());
    if (end <= first) {
        return out;
    }
    const AudioRegion region{from, end_or_max(to)};
    for (std::size_t i = first; i < end; ++i) {
        for (const Clip& clip :
             data_source().filter_clips_by_region(data_source().track_order()[i], region)) {
            out.push_back(clip.id());
        }
    }
    // The ids come out in ascending id order, not by track or time.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());  // a track listed twice
    return out;
}

ClipId ProjectController::import_clip(std::size_t track_index, std::string source_audio_id,
                                      double duration, double start) {
    // Throws when track_index is out of range instead of reading past the order.
    const TrackId track = data_source().track_order().at(track_index);
    const ClipId id = ds().get_next_clip_id();
    std::vector<Operation> ops;
    // The whole source file is used, placed at `start`: duration 10 at start 5 gives source [0,10]
    // and track [5,15]. The add and its consolidation share one batch, so a single undo removes
    // both.
    ops.emplace_back(
        op::ClipAdd{Clip(id, track, std::move(source_audio_id), duration, {0.0, duration},
                         {start, start + duration}, default_fade_duration, default_fade_duration)});
    ops.emplace_back(op::ClipConsolidate{id});
    history_.execute(op::Batch{std::move(ops)});
    return id;
}

std::vector<ClipId> ProjectController::import_onto_new_tracks(
    std::span<const NewTrackImport> imports, double start) {
    std::vector<ClipId> clips;
    std::vector<Operation> ops;
    // Tracks are appended after the current last one, in the order the imports are given.
    std::size_t index = number_of_tracks();
    // Each new track takes the lowest input free once the ones before it took theirs.
    std::vector<std::uint16_t> taken;
    for (const NewTrackImport& import : imports) {
        Track track(ds().get_next_track_id());
        track.set_name(import.track_name);
        track.set_input_channels({lowest_free_input(taken)});
        taken.push_back(track.input_channels().front());
        const TrackId track_id = track.id();
        const ClipId id = ds().get_next_clip_id();
        ops.emplace_back(op::TrackAdd{std::move(track), index++});
        ops.emplace_back(op::ClipAdd{Clip(id, track_id, import.source_audio_id, import.duration,
                                          {0.0, import.duration}, {start, start + import.duration},
                                          default_fade_duration, default_fade_duration)});
        clips.push_back(id);
    }
    // No imports means no step and an empty answer.
    if (!ops.empty())
        history_.execute(op::Batch{std::move(ops)});
    return clips;
}

void ProjectController::update_clip_fade_in(ClipId id, double seconds) {
    // The fade length is passed through unchecked; any limit is left to the operation.
    history_.execute(op::ClipUpdate{id, {clip_state::FadeInDuration{seconds}}});
}

void ProjectController::update_clip_fade_out(ClipId id, double seconds) {
    history_.execute(op::ClipUpdate{id, {clip_state::FadeOutDuration{seconds}}});
}

void ProjectController::update_clip_gain_db(ClipId id, double gain_db) {
    auto clip = get_clip(id);
    if (!clip || std::isnan(gain_db)) {
        return;
    }
    const double clamped = clamp_clip_gain_db(gain_db);
    // A control that sends the value it already shows must not leave an undo step
    // that does nothing.
    if (clamped != clip->get().gain_db()) {
        history_.execute(op::ClipUpdate{id, {clip_state::GainDb{clamped}}});
    }
}

std::size_t ProjectController::update_clip_gains_db(std::span<const ClipGain> gains) {
    std::vector<Operation> ops;
    // A clip named twice ends at the last gain given, as two single edits would leave it.
    std::map<ClipId, double> last;
    for (const ClipGain& gain : gains) {
        if (!std::isnan(gain.gain_db) && get_clip(gain.id))
            last.insert_or_assign(gain.id, clamp_clip_gain_db(gain.gain_db));
    }
    for (const auto& [id, gain_db] : last) {
        // The dereference is safe because the first loop only kept clips that get_clip found.
        if (gain_db != get_clip(id)->get().gain_db())
            ops.emplace_back(op::ClipUpdate{id, {clip_state::GainDb{gain_db}}});
    }
    const std::size_t changed = ops.size();
    if (changed > 0)
        history_.execute(op::Batch{std::move(ops)});
    return changed;
}

void ProjectController::adjust_clip_track_region(ClipId id, double from, double to) {
    // The negated form also rejects NaN, since every comparison with NaN is false; negative edges
    // and a reversed region do nothing.
    if (!(from >= 0 && to >= 0 && to - from >= 0)) {
        return;
    }
    auto found = get_clip(id);
    if (!found) {
        return;
    }
    const Clip& clip = found->get();
    const AudioRegion t = clip.track_region();
    const AudioRegion s = clip.source_region();
    const double duration = clip.source_audio_duration();
    // An edge dragged beyond the audio stops at the audio's start or end.
    const double s0 = std::max(0.0, from - t.from_sec + s.from_sec);
    const double wanted_end = to - t.to_sec + s.to_sec;
    const double s1 = std::isnan(wanted_end) ? duration : std::min(duration, wanted_end);
    std::vector<Operation> ops;
    // The track region is rebuilt from the clamped source edges, so both regions move by the same
    // amount; the example above ends at track [8,23] over source [0,15].
    ops.emplace_back(op::ClipUpdate{
        id,
        {clip_state::TrackRegion{{s0 - s.from_sec + t.from_sec, s1 - s.to_sec + t.to_sec}},
         clip_state::SourceRegion{{s0, s1}}}});
    ops.emplace_back(op::ClipConsolidate{id});
    history_.execute(op::Batch{std::move(ops)});
}

bool ProjectController::shift_clip(std::int64_t track_offset, double time_offset) {
    const std::optional<SelectionArea> area = selection_area();
    // With nothing selected, only a move by zero tracks succeeds.
    if (!area) {
        if (track_offset != 0) {
            return false;
        }
        selection_area_.reset();
        return true;  // nothing selected: a move by nothing
    }
    const std::size_t tracks = number_of_tracks();
    if (track_offset < 0) {
        // Negating track_offset + 1 and then adding 1 finds the magnitude without overflowing at
        // the smallest int64. With smallest index 1, an offset of -2 gives 2 > 1 and is refused,
        // while -1 is allowed.
        if (static_cast<std::uint64_t>(-(track_offset + 1)) + 1 > area->smallest_track_index) {
            return false;
        }
    } else if (track_offset > 0) {
        // With 5 tracks and largest index 3, an offset of 2 reaches past the last track and is
        // refused; an offset of 1 lands on index 4.
        if (static_cast<std::uint64_t>(track_offset) >= tracks - area->largest_track_index) {
            return false;
        }
    }
    if (area->earliest_sec + time_offset < 0) {
        // A move too far to the left is clamped so that the earliest clip starts at 0: earliest 3
        // with offset -5 becomes -3.
        time_offset = -area->earliest_sec;
    }
    // The bounds are cleared on every path that gets past the checks, so the next drag computes
    // them again.
    selection_area_.reset();
    if (track_offset == 0 && time_offset == 0) {
        // The host ends every drag with a shift, also a click that moved nothing;
        // that must not leave an undo step that does nothing.
        return true;
    }

    std::vector<Operation> moves;
    std::vector<ClipId> moved;
    // Clips whose track was deleted are skipped, as in compute_selection_area.
    for (const Clip& clip : data_source().get_all_selected_clips()) {
        auto index = data_source().index_of_track(clip.track_id());
        if (!index) {
            continue;
        }
        moves.emplace_back(op::ClipUpdate{
            clip.id(), {clip_state::TrackRegion{clip.track_region().shift_by(time_offset)}}});
        if (track_offset != 0) {
            const auto target =
                static_cast<std::size_t>(static_cast<std::int64_t>(*index) + track_offset);
            moves.emplace_back(op::ClipMove{clip.id(), data_source().track_order()[target]});
        }
        moved.push_back(clip.id());
    }
    // The consolidation steps come after every move in the batch, so each one runs with all
    // selected clips already in their new places.
    for (ClipId id : moved) {
        moves.emplace_back(op::ClipConsolidate{id});
    }
    history_.execute(op::Batch{std::move(moves)});
    return true;
}

double ProjectController::confirm_shift_clip_offset_in_time(double time_offset) {
    const auto area = selection_area();
    if (!area) {
        return 0.0;
    }
    // Mirrors the time clamp in shift_clip, so the value answered here is the one the shift will
    // use.
    if (area->earliest_sec + time_offset < 0) {
        return -area->earliest_sec;
    }
    return time_offset;
}

std::int64_t ProjectController::confirm_shift_clip_offset_in_index(std::int64_t track_offset) {
    const auto area = selection_area();
    if (!area) {
        return 0;
    }
    // Out-of-range offsets are clamped here where shift_clip refuses them. The clamped values
    // (-smallest, or tracks-1-largest) pass shift_clip's checks exactly.
    const auto smallest = static_cast<std::int64_t>(area->smallest_track_index);
    const auto largest = static_cast<std::int64_t>(area->largest_track_index);
    const auto tracks = static_cast<std::int64_t>(number_of_tracks());
    if (track_offset < 0) {
        return std::max(track_offset, -smallest);
    }
    std::int64_t reached = 0;
    // A GCC/Clang builtin that reports signed overflow; a sum that would wrap answers 0, meaning
    // no move. With 5 tracks, largest index 3 and an offset of 4, the sum is 7, so the answer is
    // 1.
    if (__builtin_add_overflow(largest, track_offset, &reached)) {
        return 0;
    }
    return reached < tracks ? track_offset : tracks - 1 - largest;
}

void ProjectController::cut_clip_by_region(ClipId id, double from, double to) {
    auto clip = get_clip(id);
    if (!clip) {
        return;
    }
    const AudioRegion t = clip->get().track_region();
    // Only a region that truly overlaps the clip is cut; touching edges do not count, so a clip at
    // [4,10] with a cut of [10,12] records no step.
    if (from < t.to_sec && to > t.from_sec) {
        history_.execute(op::ClipCut{id, {from, to}});
    }
}

void ProjectController::copy_clips_in_region(std::size_t first, std::size_t end, double from,
                                             double to) {
    const std::vector<ClipId> ids = clips_in_area(first, end, from, to);
    if (ids.empty()) {
        return;  // the clipboard keeps what it had
    }
    // A negative `to` means up to the end of the project, so until becomes kEndOfProject.
    const double until = end_or_max(to);
    clipboard_.clear();
    for (ClipId id : ids) {
        Clip copy = get_clip(id)->get();
        const AudioRegion t = copy.track_region();
        // Each copy is cropped to the region and its source region moves with its edges. Track
        // [2,10] over source [0,8], copied from 5 to the end, becomes track [5,10] over source
        // [3,8].
        const AudioRegion cropped{std::max(t.from_sec, from), std::min(t.to_sec, until)};
        copy.set_source_region(copy.source_region().plus_offset(cropped.from_sec - t.from_sec,
                                                                cropped.to_sec - t.to_sec));
        copy.set_track_region(cropped);
        copy.set_fade_in_duration(default_fade_duration);
        copy.set_fade_out_duration(default_fade_duration);
        copy.reset_status();
        // The id is set to ClipId(0); paste_clips_start_at gives each pasted clip a fresh id and
        // never reads this one.
        copy.set_id(ClipId(0));
        clipboard_.push_back(std::move(copy));
    }
}

void ProjectController::cut_clips_in_region(std::size_t first, std::size_t end, double from,
                                            double to) {
    // The copy must come first, while the clips still exist; both calls select the same clips
    // because they use the same area.
    copy_clips_in_region(first, end, from, to);
    delete_clips_in_region(first, end, from, to);
}

void ProjectController::delete_clips_in_region(std::size_t first, std::size_t end, double from,
                                               double to) {
    std::vector<Operation> cuts;
    for (ClipId id : clips_in_area(first, end, from, to)) {
        // ClipCut rather than ClipDelete, so the parts of a clip outside [from,to] stay on the
        // track.
        cuts.emplace_back(op::ClipCut{id, {from, to}});
    }
    history_.execute(op::Batch{std::move(cuts)});
}

void ProjectController::delete_clip(ClipId id) {
    history_.execute(op::ClipDelete{id});
}

void ProjectController::delete_selected_clips() {
    std::vector<Operation> deletes;
    // All selected clips go in one batch, so a single undo restores them all.
    for (const Clip& clip : data_source().get_all_selected_clips()) {
        deletes.emplace_back(op::ClipDelete{clip.id()});
    }
    history_.execute(op::Batch{std::move(deletes)});
}

void ProjectController::append_gap_closing(std::vector<Operation>& ops, TrackId track_id,
                                           double gap_start, double gap_end,
                                           std::optional<ClipId> excluded) const {
    // The clips on the track that reach into [gap_end, end), leaving out `excluded`.
    std::vector<std::reference_wrapper<const Clip>> later;
    for (const Clip& clip :
         data_source().filter_clips_by_region(track_id, {gap_end, kEndOfProject})) {
        if (clip.id() != excluded) {
            later.push_back(clip);
        }
    }
    if (later.empty()) {
        return;
    }
    double material_end = 0.0;
    // material_end is the furthest end among the clips before the gap; with none, it stays 0 and
    // the later clips are pulled to the project start.
    for (const Clip& clip : data_source().filter_clips_by_region(track_id, {0.0, gap_start})) {
        if (clip.id() != excluded) {
            material_end = std::max(material_end, clip.track_region().to_sec);
        }
    }
    double earliest_later = kEndOfProject;
    for (const Clip& clip : later) {
        earliest_later = std::min(earliest_later, clip.track_region().from_sec);
    }
    // Negative when there is a gap to close. Material ending at 4 with later clips at 10 and 15
    // gives -6, moving them to 4 and 9.
    const double shift = material_end - earliest_later;
    bool first = true;
    for (const Clip& clip : later) {
        AudioRegion moved = clip.track_region().shift_by(shift);
        // Only the first clip in the list has its start held at or after material_end.
        if (first) {
            moved.from_sec = std::max(moved.from_sec, material_end);
            first = false;
        }
        ops.emplace_back(op::ClipUpdate{clip.id(), {clip_state::TrackRegion{moved}}});
    }
}

bool ProjectController::delete_clip_and_remove_gap(ClipId id) {
    auto clip = get_clip(id);
    if (!clip) {
        return false;
    }
    const TrackId track = clip->get().track_id();
    const AudioRegion gap = clip->get().track_region();
    std::vector<Operation> ops;
    ops.emplace_back(op::ClipDelete{id});
    // The deleted clip is passed as excluded because the batch has not run yet, so the data source
    // still holds it and it would otherwise count as material.
    append_gap_closing(ops, track, gap.from_sec, gap.to_sec, id);
    history_.execute(op::Batch{std::move(ops)});
    return true;
}

void ProjectController::remove_gap(TrackId track_id, double time) {
    std::vector<Operation> ops;
    // A gap of zero width at `time`; when no clip lies after it, no step is recorded.
    append_gap_closing(ops, track_id, time, time, std::nullopt);
    if (!ops.empty()) {
        history_.execute(op::Batch{std::move(ops)});
    }
}

void ProjectController::copy_clips_to_clipboard(bool cut) {
    // Whole clips are copied, with their ids, fades and regions kept, unlike the cropped copies of
    // copy_clips_in_region; a cut then deletes them as one step.
    clipboard_.clear();
    for (const Clip& clip : data_source().get_all_selected_clips()) {
        clipboard_.push_back(clip);
    }
    if (cut) {
        delete_selected_clips();
    }
}

std::optional<double> ProjectController::paste_clips_start_at(double time) {
    if (clipboard_.empty()) {
        return std::nullopt;
    }
    if (has_selected_clips()) {
        // A direct deselection made before the batch runs, so once the paste is done only the
        // pasted clips are selected.
        deselect_all_clips();
    }
    std::vector<std::reference_wrapper<const Clip>> pastable;
    for (const Clip& clip : clipboard_) {
        if (data_source().index_of_track(clip.track_id())) {
            pastable.push_back(clip);  // clips of tracks deleted since the copy stay behind
        }
    }
    const auto area = compute_selection_area(pastable);
    if (!area) {
        return std::nullopt;
    }
    // Moves the earliest copied start to `time`. Clips at [3,5] and [4,9] pasted at 10 land at
    // [10,12] and [11,16], and the answer is 6.
    const double offset = time - area->earliest_sec;
    // The clips land on the highlighted track (the topmost copied track there,
    // the others keeping their distance below it, the last track at most), or on
    // the tracks they were copied from when no track is highlighted.
    std::size_t top = data_source().track_order().size();
    for (const Clip& clip : pastable)
        top = std::min(top, *data_source().index_of_track(clip.track_id()));
    const std::optional<std::size_t> target = index_of_selected_track();
    // `pastable` is non-empty here, so at least one track exists and subtracting 1 cannot wrap.
    const std::size_t last = data_source().track_order().size() - 1;
    auto track_for = [&](const Clip& clip) {
        if (!target)
            return clip.track_id();
        const std::size_t index = *data_source().index_of_track(clip.track_id()) - top + *target;
        return data_source().track_order()[std::min(index, last)];
    };
    std::vector<Operation> ops;
    std::vector<ClipId> added;
    for (const Clip& source : pastable) {
        const ClipId id = ds().get_next_clip_id();
        // Each pasted clip keeps the source's fades, gain and source region under a new id, and is
        // marked selected so that the paste is what stays selected.
        Clip pasted(id, track_for(source), std::string(source.source_audio_id()),
                    source.source_audio_duration(), source.source_region(),
                    source.track_region().shift_by(offset), source.fade_in_duration(),
                    source.fade_out_duration());
        pasted.set_gain_db(source.gain_db());
        pasted.set_is_selected(true);
        ops.emplace_back(op::ClipAdd{std::move(pasted)});
        added.push_back(id);
    }
    for (ClipId id : added) {
        ops.emplace_back(op::ClipConsolidate{id});
    }
    history_.execute(op::Batch{std::move(ops)});
    return area->latest_sec - area->earliest_sec;
}

}  // namespace dovren
