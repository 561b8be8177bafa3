/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/chapter.h"
#include "models/clip.h"
#include "models/plugin_slot.h"
#include "models/project.h"
#include "models/states.h"
#include "models/track.h"

namespace dovren {

template <class T>
using OptRef = std::optional<std::reference_wrapper<T>>;

// Result of mounting an effect into a chain position.
struct MountResult {
    enum class Kind { Failed, Mounted, Replaced };
    Kind kind = Kind::Failed;
    PluginSlotId new_id;
    std::optional<PluginSlot> replaced;
};

// The container of one open project. Its mutations are primitive and
// unconditional; the editing rules live in the controllers. Every mutation keeps
// the three indexes (track_id_index, chapter_order, track_clip_map) consistent.
class DataSource {
public:
    // A new project: one track, selected and armed, and the id counter at 1.
    DataSource();

    // An empty container for the project loader, which fills it and then
    // rebuilds the indexes.
    struct Empty {};
    explicit DataSource(Empty) {}

    // --- saved fields ---
    std::uint64_t version() const { return version_; }
    void set_version(std::uint64_t v) { version_ = v; }
    const Project& project() const { return project_; }
    Project& project_mut() { return project_; }
    const std::map<TrackId, Track>& tracks() const { return tracks_; }
    const std::map<ClipId, Clip>& clips() const { return clips_; }
    const std::map<ChapterId, Chapter>& chapters() const { return chapters_; }
    const std::map<PluginSlotId, PluginSlot>& plugin_slots() const { return plugin_slots_; }
    const std::vector<TrackId>& track_order() const { return track_order_; }
    std::uint64_t increasing_number() const { return increasing_number_; }

    // --- indexes ---
    const std::map<TrackId, std::size_t>& track_id_index() const { return track_id_index_; }
    const std::vector<ChapterId>& chapter_order() const { return chapter_order_; }
    const std::map<TrackId, std::vector<ClipId>>& track_clip_map() const { return track_clip_map_; }
    std::span<const ClipId> clips_of_track(TrackId track_id) const;
    std::optional<std::size_t> index_of_track(TrackId track_id) const;

    // --- id counter: incremented first, the new value is the id ---
    std::uint64_t next_id() { return ++increasing_number_; }
    TrackId get_next_track_id() { return TrackId(next_id()); }
    ClipId get_next_clip_id() { return ClipId(next_id()); }
    ChapterId get_next_chapter_id() { return ChapterId(next_id()); }
    PluginSlotId get_next_plugin_slot_id() { return PluginSlotId(next_id()); }

    // --- lookups ---
    OptRef<const Track> get_track(TrackId id) const;
    OptRef<Track> get_track_mut(TrackId id);
    OptRef<const Clip> get_clip(ClipId id) const;
    // For the clip's own fields; its track and track region change only through
    // move_clip and update_clip, which keep the per-track lists in step.
    OptRef<Clip> get_clip_mut(ClipId id);
    OptRef<const Chapter> get_chapter(ChapterId id) const;
    OptRef<Chapter> get_chapter_mut(ChapterId id);
    OptRef<const PluginSlot> get_plugin_slot(PluginSlotId id) const;
    OptRef<PluginSlot> get_plugin_slot_mut(PluginSlotId id);
    // The four-entry chain of a track, or of the master bus when is_track is false.
    OptRef<const PluginSlots> get_plugin_slots(bool is_track, TrackId track_id) const;
    OptRef<PluginSlots> get_plugin_slots_mut(bool is_track, TrackId track_id);
    std::optional<PluginSlotId> get_plugin_slot_id(bool is_track, TrackId track_id,
                                                   std::size_t slot_index) const;

    // --- collections ---
    std::vector<std::reference_wrapper<const Clip>> get_all_selected_clips() const;
    std::vector<std::reference_wrapper<const Clip>> filter_all_clips_by_region(
        const AudioRegion& region) const;
    std::vector<std::reference_wrapper<const Clip>> filter_clips_by_region(
        TrackId track_id, const AudioRegion& region) const;
    std::vector<std::string_view> get_audio_buffer_list() const;

    // --- tracks ---
    void add_track_at_index(Track track, std::size_t index);
    std::optional<Track> delete_track_at_index(std::size_t index);
    void swap_tracks(std::size_t i, std::size_t j);
    std::vector<TrackState> update_track(TrackId id, std::vector<TrackState> states);

    // --- clips ---
    void add_clip(Clip clip);
    std::optional<Clip> delete_clip(ClipId id);
    std::optional<TrackId> move_clip(ClipId id, TrackId track_id);
    std::vector<ClipState> update_clip(ClipId id, std::vector<ClipState> states);

    // --- chapters ---
    std::optional<Chapter> add_chapter(Chapter chapter);
    std::optional<Chapter> delete_chapter(ChapterId id);
    std::vector<ChapterState> update_chapter(ChapterId id, std::vector<ChapterState> states);

    // --- project ---
    std::vector<ProjectState> update_project(std::vector<ProjectState> states);

    // --- effect slots (never recorded for undo) ---
    MountResult mount_plugin(bool is_track, TrackId track_id, std::size_t slot_index,
                             std::string plugin_description_id, std::string plugin_name,
                             std::vector<std::uint8_t> plugin_state);
    std::optional<PluginSlotId> unmount_plugin(bool is_track, TrackId track_id,
                                               std::size_t slot_index);
    void swap_plugins(bool is_track_a, TrackId track_a, std::size_t index_a, bool is_track_b,
                      TrackId track_b, std::size_t index_b);

    // Visits every clip mutably, in ascending id, for changes of the editor flags
    // (selection, recording) that no index depends on; not for regions or tracks.
    template <class F>
    void for_each_clip_flags(F&& f) {
        for (auto& [id, clip] : clips_) {
            f(clip);
        }
    }

    // --- loading: raw inserts, then the index rebuilds below ---
    // The loaded maps; each map key comes from the document's key, each value
    // keeps its own id field.
    void set_contents(std::map<TrackId, Track> tracks, std::map<ClipId, Clip> clips,
                      std::map<ChapterId, Chapter> chapters,
                      std::map<PluginSlotId, PluginSlot> plugin_slots) {
        tracks_ = std::move(tracks);
        clips_ = std::move(clips);
        chapters_ = std::move(chapters);
        plugin_slots_ = std::move(plugin_slots);
    }
    void set_track_order(std::vector<TrackId> order) { track_order_ = std::move(order); }
    void set_increasing_number(std::uint64_t n) { increasing_number_ = n; }

    void reset_track_order();
    void reset_track_id_index();
    void reset_chapter_order();
    void reset_clip_id_for_track();

    // Whether the region cache agrees with the clips (a check for tests).
    bool clip_region_index_is_consistent() const;

    friend bool operator==(const DataSource&, const DataSource&) = default;

private:
    std::uint64_t version_ = default_version;
    Project project_;
    std::map<TrackId, Track> tracks_;
    std::map<ClipId, Clip> clips_;
    std::map<ChapterId, Chapter> chapters_;
    std::map<PluginSlotId, PluginSlot> plugin_slots_;
    std::vector<TrackId> track_order_;
    std::map<TrackId, std::size_t> track_id_index_;
    std::vector<ChapterId> chapter_order_;
    std::map<TrackId, std::vector<ClipId>> track_clip_map_;
    // The track regions of each track's clips, in the same order as its clip list,
    // so that finding the clips under a region reads one array.
    std::map<TrackId, std::vector<AudioRegion>> track_clip_regions_;
    std::uint64_t increasing_number_ = 1;

    void append_to_track_list(TrackId track, ClipId id, const AudioRegion& region);
    void remove_from_track_list(TrackId track, ClipId id);
};

}  // namespace dovren
