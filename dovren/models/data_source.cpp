// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/data_source.h"

#include "util/overloaded.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_set>

namespace dovren {

namespace {

// Returns a reference into the map, or nullopt when the key is absent; the element's constness
// follows the map's. std::map nodes do not move, so the reference stays valid until that entry is
// erased.
template <class Map, class Key>
auto find_ref(Map& map, const Key& key)
    -> OptRef<std::remove_reference_t<decltype((map.begin()->second))>> {
    auto it = map.find(key);
    if (it == map.end()) {
        return std::nullopt;
    }
    return std::ref(it->second);
}

}  // namespace

// The id counter starts at 1, so this track takes id 1 and the first next_id() returns 2.
DataSource::DataSource() {
    // A new project's track records from the first input, as any new track takes
    // the lowest one free.
    Track first(TrackId(1));
    first.set_input_channels({0});
    // tracks_ is empty here, so add_track_at_index also selects and arms this track.
    add_track_at_index(std::move(first), 0);
}

// The span views the track's id vector in place; any later add, delete or move of a clip on that
// track can reallocate it.
std::span<const ClipId> DataSource::clips_of_track(TrackId track_id) const {
    auto it = track_clip_map_.find(track_id);
    if (it == track_clip_map_.end()) {
        return {};
    }
    return it->second;
}

std::optional<std::size_t> DataSource::index_of_track(TrackId track_id) const {
    auto it = track_id_index_.find(track_id);
    if (it == track_id_index_.end()) {
        return std::nullopt;
    }
    return it->second;
}

OptRef<const Track> DataSource::get_track(TrackId id) const {
    return find_ref(tracks_, id);
}
OptRef<Track> DataSource::get_track_mut(TrackId id) {
    return find_ref(tracks_, id);
}
OptRef<const Clip> DataSource::get_clip(ClipId id) const {
    return find_ref(clips_, id);
}
OptRef<Clip> DataSource::get_clip_mut(ClipId id) {
    return find_ref(clips_, id);
}
OptRef<const Chapter> DataSource::get_chapter(ChapterId id) const {
    return find_ref(chapters_, id);
}
OptRef<Chapter> DataSource::get_chapter_mut(ChapterId id) {
    return find_ref(chapters_, id);
}
OptRef<const PluginSlot> DataSource::get_plugin_slot(PluginSlotId id) const {
    return find_ref(plugin_slots_, id);
}
OptRef<PluginSlot> DataSource::get_plugin_slot_mut(PluginSlotId id) {
    return find_ref(plugin_slots_, id);
}

// With is_track false the master chain is returned and track_id is ignored.
OptRef<const PluginSlots> DataSource::get_plugin_slots(bool is_track, TrackId track_id) const {
    if (!is_track) {
        return std::cref(project_.master_plugin_slots());
    }
    auto track = get_track(track_id);
    if (!track) {
        return std::nullopt;
    }
    return std::cref(track->get().plugin_slots());
}

OptRef<PluginSlots> DataSource::get_plugin_slots_mut(bool is_track, TrackId track_id) {
    if (!is_track) {
        return std::ref(project_.master_plugin_slots_mut());
    }
    auto track = get_track_mut(track_id);
    if (!track) {
        return std::nullopt;
    }
    return std::ref(track->get().plugin_slots_mut());
}

std::optional<PluginSlotId> DataSource::get_plugin_slot_id(bool is_track, TrackId track_id,
                                                           std::size_t slot_index) const {
    // The index is checked first because the chain is read with [] below.
    if (slot_index >= kPluginSlotsPerChain) {
        return std::nullopt;
    }
    auto chain = get_plugin_slots(is_track, track_id);
    if (!chain) {
        return std::nullopt;
    }
    // An empty position and bad input both come back as nullopt.
    return chain->get()[slot_index];
}

// In ascending clip id, the order of clips_.
std::vector<std::reference_wrapper<const Clip>> DataSource::get_all_selected_clips() const {
    std::vector<std::reference_wrapper<const Clip>> out;
    for (const auto& [id, clip] : clips_) {
        if (clip.is_selected()) {
            out.emplace_back(clip);
        }
    }
    return out;
}

// Scans every clip. intersects is strict, so a clip at 0–2 is not found by region 2–3.
std::vector<std::reference_wrapper<const Clip>> DataSource::filter_all_clips_by_region(
    const AudioRegion& region) const {
    std::vector<std::reference_wrapper<const Clip>> out;
    for (const auto& [id, clip] : clips_) {
        if (clip.track_region().intersects(region)) {
            out.emplace_back(clip);
        }
    }
    return out;
}

// Returns clips in their order in the track's list, which is insertion order, not time order.
std::vector<std::reference_wrapper<const Clip>> DataSource::filter_clips_by_region(
    TrackId track_id, const AudioRegion& region) const {
    std::vector<std::reference_wrapper<const Clip>> out;
    auto ids = track_clip_map_.find(track_id);
    if (ids == track_clip_map_.end()) {
        return out;
    }
    // .at relies on track_clip_regions_ having an entry for every key of track_clip_map_, which
    // the list helpers keep.
    const std::vector<AudioRegion>& regions = track_clip_regions_.at(track_id);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].intersects(region)) {
            out.emplace_back(clips_.at(ids->second[i]));
        }
    }
    return out;
}

// operator[] creates both lists for a track seen for the first time, so the two maps gain keys
// together.
void DataSource::append_to_track_list(TrackId track, ClipId id, const AudioRegion& region) {
    track_clip_map_[track].push_back(id);
    track_clip_regions_[track].push_back(region);
}

void DataSource::remove_from_track_list(TrackId track, ClipId id) {
    auto list = track_clip_map_.find(track);
    if (list == track_clip_map_.end()) {
        return;
    }
    auto& ids = list->second;
    auto pos = std::find(ids.begin(), ids.end(), id);
    if (pos == ids.end()) {
        return;
    }
    // The region is erased at the id's position before the id itself, because erasing the id
    // invalidates pos. Emptied lists keep their keys.
    auto& regions = track_clip_regions_[track];
    regions.erase(regions.begin() + (pos - ids.begin()));
    ids.erase(pos);
}

bool DataSource::clip_region_index_is_consistent() const {
    for (const auto& [track, ids] : track_clip_map_) {
        auto regions = track_clip_regions_.find(track);
        if (regions == track_clip_regions_.end() || regions->second.size() != ids.size()) {
            return false;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto clip = clips_.find(ids[i]);
            if (clip == clips_.end() || !(clip->second.track_region() == regions->second[i])) {
                return false;
            }
        }
    }
    // The loop covers only tracks with id lists; this size check catches region lists for tracks
    // that have none.
    return track_clip_regions_.size() == track_clip_map_.size();
}

// The views point into the clips' shared source strings and stay valid while those clips exist.
// Sources appear in first-seen order by clip id; ids A, A, B, A give A, B.
std::vector<std::string_view> DataSource::get_audio_buffer_list() const {
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> out;
    std::string_view previous;
    bool have_previous = false;
    for (const auto& [id, clip] : clips_) {
        std::string_view source = clip.source_audio_id();
        // Neighbouring clips usually come from the same take; skip the hash then.
        if (have_previous && source == previous) {
            continue;
        }
        previous = source;
        have_previous = true;
        // The seen set catches repeats that are not neighbours, such as the final A above.
        if (seen.insert(source).second) {
            out.push_back(source);
        }
    }
    return out;
}

void DataSource::add_track_at_index(Track track, std::size_t index) {
    // The first track is made selected and armed, so a project always starts with one of each.
    if (tracks_.empty()) {
        track.set_selected(true);
        track.set_armed_for_recording(true);
    }
    // Out-of-range indexes append: index 99 with three tracks inserts at position 3.
    index = std::min(index, track_order_.size());
    track_order_.insert(track_order_.begin() + static_cast<std::ptrdiff_t>(index), track.id());
    tracks_.insert_or_assign(track.id(), std::move(track));
    // Every track's position may shift after an insert, so the whole index is rebuilt.
    reset_track_id_index();
}

// Removes only the track; its clips stay in clips_ and in the per-track lists.
std::optional<Track> DataSource::delete_track_at_index(std::size_t index) {
    if (index >= track_order_.size()) {
        return std::nullopt;
    }
    TrackId id = track_order_[index];
    track_order_.erase(track_order_.begin() + static_cast<std::ptrdiff_t>(index));
    std::optional<Track> removed;
    if (auto it = tracks_.find(id); it != tracks_.end()) {
        removed = std::move(it->second);
        tracks_.erase(it);
    }
    // The armed and selected flags move to the track now at the same position, or to the previous
    // one when the last was deleted. Order 1,2,3: deleting index 0 or 2 both hand them to track 2.
    if (removed && !track_order_.empty()) {
        const bool pass_armed = removed->is_armed_for_recording();
        const bool pass_selected = removed->is_selected();
        if (pass_armed || pass_selected) {
            std::size_t neighbour = index < track_order_.size() ? index : index - 1;
            if (auto track = get_track_mut(track_order_[neighbour])) {
                if (pass_armed) {
                    track->get().set_armed_for_recording(true);
                }
                if (pass_selected) {
                    track->get().set_selected(true);
                }
            }
        }
    }
    reset_track_id_index();
    return removed;
}

void DataSource::swap_tracks(std::size_t i, std::size_t j) {
    if (i >= track_order_.size() || j >= track_order_.size()) {
        return;
    }
    std::swap(track_order_[i], track_order_[j]);
    reset_track_id_index();
}

// Each replaced entry holds the value just before its state was applied. Replaying the list in
// reverse therefore restores the track even when a field repeats. An unknown id returns an empty
// list and changes nothing.
std::vector<TrackState> DataSource::update_track(TrackId id, std::vector<TrackState> states) {
    std::vector<TrackState> replaced;
    auto track = get_track_mut(id);
    if (!track) {
        return replaced;
    }
    Track& t = track->get();
    replaced.reserve(states.size());
    for (auto& state : states) {
        std::visit(
            Overloaded{[&](track_state::Name& name) {
                           replaced.emplace_back(track_state::Name{std::string(t.name())});
                           t.set_name(std::move(name.value));
                       },
                       [&](track_state::InputChannels& channels) {
                           replaced.emplace_back(track_state::InputChannels{t.input_channels()});
                           t.set_input_channels(std::move(channels.value));
                       }},
            state);
    }
    return replaced;
}

// Re-adding an existing id first drops it from its old track's list, so no list holds it twice.
// The clip then goes to the end of its track's list.
void DataSource::add_clip(Clip clip) {
    ClipId id = clip.id();
    TrackId track_id = clip.track_id();
    // Taken before the move below, since the clip is moved into the map.
    AudioRegion region = clip.track_region();
    if (auto existing = clips_.find(id); existing != clips_.end()) {
        remove_from_track_list(existing->second.track_id(), id);
    }
    clips_.insert_or_assign(id, std::move(clip));
    append_to_track_list(track_id, id, region);
}

std::optional<Clip> DataSource::delete_clip(ClipId id) {
    auto it = clips_.find(id);
    if (it == clips_.end()) {
        return std::nullopt;
    }
    Clip removed = std::move(it->second);
    clips_.erase(it);
    // Uses the moved-out copy, because the map entry is already gone.
    remove_from_track_list(removed.track_id(), id);
    return removed;
}

// Returns the old track for undo. The clip goes to the end of the new list, even when the track is
// unchanged.
std::optional<TrackId> DataSource::move_clip(ClipId id, TrackId track_id) {
    auto clip = get_clip_mut(id);
    if (!clip) {
        return std::nullopt;
    }
    TrackId previous = clip->get().track_id();
    clip->get().set_track_id(track_id);
    remove_from_track_list(previous, id);
    append_to_track_list(track_id, id, clip->get().track_region());
    return previous;
}

// Follows the same rules as update_track for the returned list. Only a TrackRegion change touches
// the region cache; a source region change does not compare lengths.
std::vector<ClipState> DataSource::update_clip(ClipId id, std::vector<ClipState> states) {
    std::vector<ClipState> replaced;
    auto clip = get_clip_mut(id);
    if (!clip) {
        return replaced;
    }
    Clip& c = clip->get();
    replaced.reserve(states.size());
    for (const auto& state : states) {
        std::visit(
            Overloaded{
                [&](const clip_state::SourceRegion& s) {
                    replaced.emplace_back(clip_state::SourceRegion{c.source_region()});
                    c.set_source_region(s.value);
                },
                [&](const clip_state::TrackRegion& s) {
                    replaced.emplace_back(clip_state::TrackRegion{c.track_region()});
                    c.set_track_region(s.value);
                    // Writes the new region at the clip's position in the cache, keeping it equal
                    // to the clip's own track region.
                    auto list = track_clip_map_.find(c.track_id());
                    if (list == track_clip_map_.end()) {
                        return;
                    }
                    const auto& ids = list->second;
                    auto pos = std::find(ids.begin(), ids.end(), id);
                    if (pos != ids.end()) {
                        track_clip_regions_[c.track_id()]
                                           [static_cast<std::size_t>(pos - ids.begin())] = s.value;
                    }
                },
                [&](const clip_state::FadeInDuration& s) {
                    replaced.emplace_back(clip_state::FadeInDuration{c.fade_in_duration()});
                    c.set_fade_in_duration(s.value);
                },
                [&](const clip_state::FadeOutDuration& s) {
                    replaced.emplace_back(clip_state::FadeOutDuration{c.fade_out_duration()});
                    c.set_fade_out_duration(s.value);
                },
                [&](const clip_state::GainDb& s) {
                    replaced.emplace_back(clip_state::GainDb{c.gain_db()});
                    c.set_gain_db(s.value);
                },
            },
            state);
    }
    return replaced;
}

// Returns the chapter that had this id, if any, so the caller can restore it. Either way the order
// is rebuilt, since the start time may differ.
std::optional<Chapter> DataSource::add_chapter(Chapter chapter) {
    std::optional<Chapter> replaced;
    if (auto it = chapters_.find(chapter.id()); it != chapters_.end()) {
        replaced = std::move(it->second);
        it->second = std::move(chapter);
    } else {
        chapters_.emplace(chapter.id(), std::move(chapter));
    }
    reset_chapter_order();
    return replaced;
}

std::optional<Chapter> DataSource::delete_chapter(ChapterId id) {
    auto it = chapters_.find(id);
    if (it == chapters_.end()) {
        return std::nullopt;
    }
    Chapter removed = std::move(it->second);
    chapters_.erase(it);
    reset_chapter_order();
    return removed;
}

// Returns the previous values by the same rules as update_track.
std::vector<ChapterState> DataSource::update_chapter(ChapterId id,
                                                     std::vector<ChapterState> states) {
    std::vector<ChapterState> replaced;
    auto chapter = get_chapter_mut(id);
    if (!chapter) {
        return replaced;
    }
    Chapter& c = chapter->get();
    replaced.reserve(states.size());
    for (auto& state : states) {
        std::visit(Overloaded{
                       [&](chapter_state::Title& s) {
                           replaced.emplace_back(chapter_state::Title{std::string(c.title())});
                           c.set_title(std::move(s.value));
                       },
                       [&](chapter_state::FromSec& s) {
                           replaced.emplace_back(chapter_state::FromSec{c.from_sec()});
                           c.set_from_sec(s.value);
                       },
                   },
                   state);
    }
    return replaced;
}

// Returns the previous values by the same rules as update_track.
std::vector<ProjectState> DataSource::update_project(std::vector<ProjectState> states) {
    std::vector<ProjectState> replaced;
    replaced.reserve(states.size());
    for (const auto& state : states) {
        std::visit(Overloaded{[&](const project_state::MasterGain& s) {
                       replaced.emplace_back(project_state::MasterGain{project_.master_gain()});
                       project_.set_master_gain(s.value);
                   }},
                   state);
    }
    return replaced;
}

MountResult DataSource::mount_plugin(bool is_track, TrackId track_id, std::size_t slot_index,
                                     std::string plugin_description_id, std::string plugin_name,
                                     std::vector<std::uint8_t> plugin_state) {
    MountResult result;
    // The id is drawn before any check, so a failed mount still advances the counter and returns
    // Kind::Failed with this id.
    result.new_id = get_next_plugin_slot_id();
    auto chain = get_plugin_slots_mut(is_track, track_id);
    if (!chain || slot_index >= kPluginSlotsPerChain) {
        return result;
    }
    auto& position = chain->get()[slot_index];
    // The previous slot is removed only after the new one is stored, so the position never points
    // at an erased slot.
    std::optional<PluginSlotId> previous = position;
    position = result.new_id;
    plugin_slots_.insert_or_assign(result.new_id,
                                   PluginSlot(result.new_id, std::move(plugin_description_id),
                                              std::move(plugin_name), std::move(plugin_state)));
    result.kind = MountResult::Kind::Mounted;
    // Kind is Replaced whenever the position held an id, even if no slot object was found for it.
    if (previous) {
        if (auto it = plugin_slots_.find(*previous); it != plugin_slots_.end()) {
            result.replaced = std::move(it->second);
            plugin_slots_.erase(it);
        }
        result.kind = MountResult::Kind::Replaced;
    }
    return result;
}

// Returns the id that was removed; the slot object itself is erased, not handed back.
std::optional<PluginSlotId> DataSource::unmount_plugin(bool is_track, TrackId track_id,
                                                       std::size_t slot_index) {
    auto chain = get_plugin_slots_mut(is_track, track_id);
    if (!chain || slot_index >= kPluginSlotsPerChain) {
        return std::nullopt;
    }
    auto& position = chain->get()[slot_index];
    std::optional<PluginSlotId> removed = position;
    position.reset();
    if (removed) {
        plugin_slots_.erase(*removed);
    }
    return removed;
}

void DataSource::swap_plugins(bool is_track_a, TrackId track_a, std::size_t index_a,
                              bool is_track_b, TrackId track_b, std::size_t index_b) {
    if (index_a >= kPluginSlotsPerChain || index_b >= kPluginSlotsPerChain) {
        return;
    }
    auto chain_a = get_plugin_slots_mut(is_track_a, track_a);
    auto chain_b = get_plugin_slots_mut(is_track_b, track_b);
    if (!chain_a || !chain_b) {
        return;
    }
    // Only the positions are swapped; the slot objects stay in plugin_slots_ under their ids. The
    // same chain, or a track and the master bus, may be given.
    std::swap(chain_a->get()[index_a], chain_b->get()[index_b]);
}

// Rebuilds the order in ascending TrackId, discarding any previous order.
void DataSource::reset_track_order() {
    track_order_.clear();
    track_order_.reserve(tracks_.size());
    for (const auto& [id, track] : tracks_) {
        track_order_.push_back(id);
    }
    reset_track_id_index();
}

// insert_or_assign means a repeated id in the order keeps its last position.
void DataSource::reset_track_id_index() {
    track_id_index_.clear();
    for (std::size_t i = 0; i < track_order_.size(); ++i) {
        track_id_index_.insert_or_assign(track_order_[i], i);
    }
}

// Example: chapters starting at 5, NaN and 2 are ordered 2, 5, NaN.
void DataSource::reset_chapter_order() {
    chapter_order_.clear();
    chapter_order_.reserve(chapters_.size());
    for (const auto& [id, chapter] : chapters_) {
        chapter_order_.push_back(id);
    }
    // Ascending ids already; the stable sort keeps them for equal start times.
    std::stable_sort(chapter_order_.begin(), chapter_order_.end(),
                     [this](ChapterId a, ChapterId b) {
                         // NaN sorts last so the comparison stays a strict weak order.
                         const double fa = chapters_.at(a).from_sec();
                         const double fb = chapters_.at(b).from_sec();
                         const bool na = std::isnan(fa);
                         const bool nb = std::isnan(fb);
                         if (na || nb) {
                             return !na && nb;
                         }
                         return fa < fb;
                     });
}

// Rebuilt from clips_ in ascending clip id, so each track's list is id-sorted; tracks without
// clips get no entry.
void DataSource::reset_clip_id_for_track() {
    track_clip_map_.clear();
    track_clip_regions_.clear();
    for (const auto& [id, clip] : clips_) {
        append_to_track_list(clip.track_id(), id, clip.track_region());
    }
}

}  // namespace dovren
