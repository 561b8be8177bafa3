#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controllers/operation_controller.h"
#include "models/data_source.h"

namespace dovren {

enum class SelectionStyle : std::uint32_t { Empty = 0, Mono = 1, Union = 2, Toggle = 3 };

// Any number that is not a known style is taken as Empty.
SelectionStyle selection_style_from(std::int64_t value);

// The bounds of a set of clips: track indexes and project time.
struct SelectionArea {
    std::size_t smallest_track_index = 0;
    std::size_t largest_track_index = 0;
    double earliest_sec = 0.0;
    double latest_sec = 0.0;
};

// The editing controller of one open project: every edit the user makes goes
// through here, as one undoable step or as a direct change.
class ProjectController {
public:
    ProjectController() = default;

    const DataSource& data_source() const { return history_.data_source(); }
    OperationController& history() { return history_; }
    const OperationController& history() const { return history_; }

    // --- project lifecycle ---
    void reset_project(DataSource data_source = DataSource());

    // --- project settings ---
    const Project& get_project() const { return data_source().project(); }
    double set_master_gain(double gain);
    double set_pixels_per_second(double value);
    double move_playhead_position_to(double seconds);
    std::uint64_t set_sample_rate(std::uint64_t rate);

    // --- tracks ---
    std::size_t number_of_tracks() const { return data_source().track_order().size(); }
    std::optional<TrackId> track_id_at_index(std::size_t index) const;
    std::optional<std::size_t> index_of_track(TrackId id) const;
    std::optional<std::size_t> index_of_armed_track() const;
    std::optional<std::size_t> index_of_selected_track() const;
    // Requires index <= number_of_tracks().
    TrackId add_track(std::size_t index);
    void swap_tracks(std::size_t a, std::size_t b);
    // Requires index < number_of_tracks().
    void delete_track(std::size_t index);
    void set_track_name(TrackId id, std::string name);
    void select_track(TrackId id);
    void arm_track(TrackId id);
    OptRef<const Track> get_track(TrackId id) const { return data_source().get_track(id); }
    OptRef<Track> get_track_mut(TrackId id) { return history_.data_source_mut().get_track_mut(id); }
    std::size_t number_of_clips_at(TrackId id) const;
    std::optional<ClipId> clip_id_at_index(TrackId id, std::size_t index) const;

    // --- clips ---
    OptRef<const Clip> get_clip(ClipId id) const { return data_source().get_clip(id); }
    ClipId add_clip(TrackId track_id, std::string source_audio_id, double source_audio_duration,
                    AudioRegion source_region, AudioRegion track_region);

    // --- clip selection (direct, never undone) ---
    void select_clips(std::span<const TrackId> track_ids, SelectionStyle style, double from,
                      double to);
    void select_clip(ClipId id);
    void deselect_all_clips();
    bool has_selected_clips() const;

    // --- chapters ---
    std::size_t number_of_chapters() const { return data_source().chapter_order().size(); }
    std::optional<ChapterId> chapter_id_at_index(std::size_t index) const;
    OptRef<const Chapter> get_chapter(ChapterId id) const { return data_source().get_chapter(id); }
    ChapterId add_new_chapter(double from_sec);
    void delete_chapter(ChapterId id);
    void shift_chapter(ChapterId id, double from_sec);
    void set_chapter_title(ChapterId id, std::string title);
    void select_chapter(ChapterId id);
    void deselect_chapter();
    bool has_selected_chapters() const;

    // --- history ---
    void undo() { history_.undo(); }
    void redo() { history_.redo(); }
    bool can_undo() const { return history_.can_undo(); }
    bool can_redo() const { return history_.can_redo(); }
    bool has_track_sequence_updated() { return history_.has_track_sequence_updated(); }

    // --- effect slots (direct, never undone) ---
    DataSource& slots_mut() { return history_.data_source_mut(); }

private:
    DataSource& ds() { return history_.data_source_mut(); }

    OperationController history_;
    // Copied clips waiting to be pasted.
    std::vector<Clip> clipboard_;
    // Bounds of the selected clips, kept for the length of a drag.
    std::optional<SelectionArea> selection_area_;
};

}  // namespace dovren
