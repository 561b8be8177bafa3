/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controllers/operation_controller.h"
#include "models/data_source.h"
#include "models/project_document.h"

namespace dovren {

enum class ProjectFileIOState : std::uint64_t {
    Success = 0,
    FileCorrupted = 1001,
    AppOutdated = 1002,
};

// An answer or the text of what went wrong.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string error;
};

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

    // --- project file ---
    // Answers the error text when the file could not be written; the previous file
    // then stays as it was.
    std::optional<std::string> save_project_to(const std::string& path) const;
    // `repairs` tells what reading set right in a file it took.
    ProjectFileIOState load_project_from(const std::string& path, std::string& error,
                                         ReadRepairs& repairs);
    // Reads a project file without touching any controller: `read` holds the
    // project when the answer is Success, `error` says why when it is not.
    static ProjectFileIOState read_project_file(const std::string& path,
                                                std::optional<DataSource>& read, std::string& error,
                                                ReadRepairs& repairs);
    // Whether the open project differs from the one saved at `path` (a new project
    // when the path is empty).
    Outcome<bool> has_project_changed(const std::string& path) const;

    // --- project settings ---
    const Project& get_project() const { return data_source().project(); }
    double set_master_gain(double gain);
    double set_pixels_per_second(double value);
    // A direct change: how the project was exported is kept, not an edit.
    void set_export_settings(const ExportSettings& settings);
    double move_playhead_position_to(double seconds);
    std::uint64_t set_sample_rate(std::uint64_t rate);

    // --- tracks ---
    std::size_t number_of_tracks() const { return data_source().track_order().size(); }
    std::optional<TrackId> track_id_at_index(std::size_t index) const;
    std::optional<std::size_t> index_of_track(TrackId id) const;
    std::optional<std::size_t> index_of_armed_track() const;
    std::optional<std::size_t> index_of_selected_track() const;
    // Requires index <= number_of_tracks(). The track records from the lowest
    // input channel no other track uses (mono), or the first when all are used.
    TrackId add_track(std::size_t index);
    // One undo step; false for an unknown track or channels that are not one or
    // two distinct inputs under kMostInputChannels. The same channels record none.
    bool set_track_input_channels(TrackId id, InputChannels channels);
    // How many input channels the device has (2 until told): what a new track's
    // input is chosen from. Not saved.
    void set_input_channel_count(std::size_t count);
    void swap_tracks(std::size_t a, std::size_t b);
    // Requires index < number_of_tracks().
    void delete_track(std::size_t index);
    void set_track_name(TrackId id, std::string name);
    void select_track(TrackId id);
    // Arms `id` alone.
    void arm_track(TrackId id);
    // Arms or disarms `id`, leaving the other tracks as they are.
    void set_track_armed(TrackId id, bool armed);
    OptRef<const Track> get_track(TrackId id) const { return data_source().get_track(id); }
    OptRef<Track> get_track_mut(TrackId id) { return history_.data_source_mut().get_track_mut(id); }
    std::size_t number_of_clips_at(TrackId id) const;
    std::optional<ClipId> clip_id_at_index(TrackId id, std::size_t index) const;

    // --- clips ---
    OptRef<const Clip> get_clip(ClipId id) const { return data_source().get_clip(id); }
    ClipId add_clip(TrackId track_id, std::string source_audio_id, double source_audio_duration,
                    AudioRegion source_region, AudioRegion track_region);

    // --- clip edits: each is one undoable step ---
    // Requires track_index < number_of_tracks().
    ClipId import_clip(std::size_t track_index, std::string source_audio_id, double duration,
                       double start);
    // Files imported together (a double-ender's separate recordings): each on a new
    // track of its own after the last, all at `start`, in one undo step. Answers
    // the clips' ids in the order given.
    struct NewTrackImport {
        std::string source_audio_id;
        double duration;
        std::string track_name;
    };
    std::vector<ClipId> import_onto_new_tracks(std::span<const NewTrackImport> imports,
                                               double start);
    void update_clip_fade_in(ClipId id, double seconds);
    void update_clip_fade_out(ClipId id, double seconds);
    // Brought into kMinClipGainDb...kMaxClipGainDb; NaN, or the gain the clip
    // already has, changes nothing and records no step.
    void update_clip_gain_db(ClipId id, double gain_db);
    struct ClipGain {
        ClipId id;
        double gain_db;
    };
    // Several clips' gains in one undo step, each as update_clip_gain_db would set
    // it; an unknown clip, NaN or an unchanged gain is passed over. Answers how many
    // clips changed (no step when none did).
    std::size_t update_clip_gains_db(std::span<const ClipGain> gains);
    void adjust_clip_track_region(ClipId id, double from, double to);
    bool shift_clip(std::int64_t track_offset, double time_offset);
    double confirm_shift_clip_offset_in_time(double time_offset);
    std::int64_t confirm_shift_clip_offset_in_index(std::int64_t track_offset);
    void cut_clip_by_region(ClipId id, double from, double to);
    void copy_clips_in_region(std::size_t first, std::size_t end, double from, double to);
    void cut_clips_in_region(std::size_t first, std::size_t end, double from, double to);
    void delete_clips_in_region(std::size_t first, std::size_t end, double from, double to);
    void delete_clip(ClipId id);
    void delete_selected_clips();
    bool delete_clip_and_remove_gap(ClipId id);
    void remove_gap(TrackId track_id, double time);
    void copy_clips_to_clipboard(bool cut);
    // Takes the spans of project time out of every track in one undo step: the
    // audio under them goes, everything after moves earlier by the time removed
    // before it, chapters too (one inside a span lands where the span began).
    // Each edge a span makes gets a fade of `fade` seconds (at most half its
    // piece). Spans may come in any order and overlap; answers how many stretches
    // were removed: none while recording or when nothing lies at or after them.
    std::size_t remove_time(std::span<const AudioRegion> spans, double fade);
    bool can_paste() const { return !clipboard_.empty(); }
    // Answers the length of the pasted span, or nothing when nothing was pasted.
    std::optional<double> paste_clips_start_at(double time);
    const std::vector<Clip>& clipboard() const { return clipboard_; }

    // --- sources: audio files that moved ---
    // How far into `source` the clips that play it reach, in seconds of the source
    // (0 when no clip does): a file put in its place must be at least this long.
    double source_needed_duration(std::string_view source) const;
    struct SourceRelink {
        std::string from;
        std::string to;
        double duration;  // of `to`, in seconds
    };
    // Every clip that plays a `from` plays its `to` instead, all in one undo step.
    // The clips get new ids, so that views made for the old source are made again.
    // Answers how many clips changed.
    std::size_t relink_sources(std::span<const SourceRelink> relinks);

    // --- recording: the takes grow without history and end as one step ---
    struct TakeStart {
        TrackId track_id;
        std::string path;
    };
    bool is_recording() const { return !recording_.empty(); }
    // A take on the first armed track.
    void start_recording(std::string path);
    // A take on each armed track named, all at the playhead; tracks not armed are
    // left out. Nothing starts while recording.
    void start_recording(std::vector<TakeStart> takes);
    // Grows every take to the playhead; answers the takes.
    std::vector<ClipId> update_recording_process();
    // The takes being recorded lost audio to the device: they keep that with them
    // (a direct change, part of the takes rather than an edit).
    void set_recording_dropouts(Dropouts dropouts);
    bool stop_recording();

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
    struct RecordingInfo {
        TrackId track_id;
        ClipId clip_id;
    };

    DataSource& ds() { return history_.data_source_mut(); }
    // Bounds of clips that lie on tracks of the track order; others are skipped.
    std::optional<SelectionArea> compute_selection_area(
        const std::vector<std::reference_wrapper<const Clip>>& clips) const;
    std::optional<SelectionArea> selection_area();
    std::vector<ClipId> clips_in_area(std::size_t first, std::size_t end, double from,
                                      double to) const;
    // The steps that close a gap on a track, leaving out one clip that is being deleted.
    void append_gap_closing(std::vector<Operation>& ops, TrackId track_id, double gap_start,
                            double gap_end, std::optional<ClipId> excluded) const;

    // The lowest input channel of the device no track uses, nor any of `also`.
    std::uint16_t lowest_free_input(std::span<const std::uint16_t> also = {}) const;

    OperationController history_;
    std::size_t input_channel_count_ = 2;
    // Kept between loads and change checks, which read the same large file again.
    std::unique_ptr<ProjectDocumentReader> reader_ = std::make_unique<ProjectDocumentReader>();
    // Copied clips waiting to be pasted.
    std::vector<Clip> clipboard_;
    // Bounds of the selected clips, kept for the length of a drag.
    std::optional<SelectionArea> selection_area_;
    std::vector<RecordingInfo> recording_;
};

}  // namespace dovren
