#include "models/project_document.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "util/base64.h"

namespace dovren {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// --- writing ---

// The big maps are filled in ascending id, so members are appended without the
// ordered map's linear search for an existing key.
void append_member(ordered_json& object, std::string key, ordered_json value) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    static_cast<std::vector<std::pair<const std::string, ordered_json>>&>(members).emplace_back(
        std::move(key), std::move(value));
}

ordered_json chain_json(const PluginSlots& chain) {
    ordered_json out = ordered_json::array();
    for (const auto& slot : chain) {
        out.push_back(slot ? ordered_json(slot->get()) : ordered_json(nullptr));
    }
    return out;
}

ordered_json region_json(const AudioRegion& region) {
    ordered_json out = ordered_json::object();
    out["from_sec"] = region.from_sec;
    out["to_sec"] = region.to_sec;
    return out;
}

ordered_json track_json(const Track& track) {
    ordered_json out = ordered_json::object();
    out["id"] = track.id().get();
    out["name"] = std::string(track.name());
    out["is_selected"] = track.is_selected();
    out["is_armed_for_recording"] = track.is_armed_for_recording();
    out["is_mute"] = track.is_mute();
    out["is_solo"] = track.is_solo();
    out["input_gain"] = track.input_gain();
    out["output_gain"] = track.output_gain();
    out["plugin_slots"] = chain_json(track.plugin_slots());
    return out;
}

ordered_json clip_json(const Clip& clip) {
    ordered_json out = ordered_json::object();
    out["id"] = clip.id().get();
    out["track_id"] = clip.track_id().get();
    out["source_audio_id"] = std::string(clip.source_audio_id());
    out["source_audio_duration"] = clip.source_audio_duration();
    out["source_region"] = region_json(clip.source_region());
    out["track_region"] = region_json(clip.track_region());
    out["fade_in_duration"] = clip.fade_in_duration();
    out["fade_out_duration"] = clip.fade_out_duration();
    return out;
}

ordered_json chapter_json(const Chapter& chapter) {
    ordered_json out = ordered_json::object();
    out["id"] = chapter.id().get();
    out["title"] = std::string(chapter.title());
    out["from_sec"] = chapter.from_sec();
    return out;
}

ordered_json plugin_slot_json(const PluginSlot& slot) {
    ordered_json out = ordered_json::object();
    out["id"] = slot.id().get();
    out["plugin_description_id"] = std::string(slot.plugin_description_id());
    out["plugin_name"] = std::string(slot.plugin_name());
    out["plugin_state"] = base64_encode(slot.plugin_state());
    out["is_bypassed"] = slot.is_bypassed();
    return out;
}

template <class Map, class ToJson>
ordered_json map_json(const Map& map, ToJson to_json) {
    ordered_json out = ordered_json::object();
    out.get_ref<ordered_json::object_t&>().reserve(map.size());
    for (const auto& [id, value] : map) {
        append_member(out, std::to_string(id.get()), to_json(value));
    }
    return out;
}

// --- reading ---

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const json& member(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) {
        throw FormatError(std::string("missing key '") + key + "'");
    }
    return *it;
}

const json* optional_member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const json& object_value(const json& value, const char* what) {
    if (!value.is_object()) {
        throw FormatError(std::string("'") + what + "' is not an object");
    }
    return value;
}

std::uint64_t unsigned_value(const json& value, const char* what) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    throw FormatError(std::string("'") + what + "' is not a non-negative integer");
}

double number_value(const json& value, const char* what) {
    if (!value.is_number()) {
        throw FormatError(std::string("'") + what + "' is not a number");
    }
    return value.get<double>();
}

bool bool_value(const json& value, const char* what) {
    if (!value.is_boolean()) {
        throw FormatError(std::string("'") + what + "' is not a boolean");
    }
    return value.get<bool>();
}

std::string string_value(const json& value, const char* what) {
    if (!value.is_string()) {
        throw FormatError(std::string("'") + what + "' is not a string");
    }
    return value.get<std::string>();
}

std::uint64_t id_key(const std::string& key) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (ec != std::errc() || end != key.data() + key.size() || key.empty()) {
        throw FormatError("'" + key + "' is not an id");
    }
    return value;
}

PluginSlots chain_value(const json* value, const char* what) {
    PluginSlots chain = default_plugin_slots();
    if (value == nullptr) {
        return chain;
    }
    if (!value->is_array() || value->size() != kPluginSlotsPerChain) {
        throw FormatError(std::string("'") + what + "' is not an array of four slots");
    }
    for (std::size_t i = 0; i < kPluginSlotsPerChain; ++i) {
        const json& slot = (*value)[i];
        if (!slot.is_null()) {
            chain[i] = PluginSlotId(unsigned_value(slot, what));
        }
    }
    return chain;
}

AudioRegion region_value(const json& value, const char* what) {
    object_value(value, what);
    return {number_value(member(value, "from_sec"), "from_sec"),
            number_value(member(value, "to_sec"), "to_sec")};
}

Track track_value(const json& value) {
    object_value(value, "track");
    Track track(TrackId(unsigned_value(member(value, "id"), "id")));
    track.set_name(string_value(member(value, "name"), "name"));
    track.set_selected(bool_value(member(value, "is_selected"), "is_selected"));
    track.set_armed_for_recording(
        bool_value(member(value, "is_armed_for_recording"), "is_armed_for_recording"));
    track.set_mute(bool_value(member(value, "is_mute"), "is_mute"));
    track.set_solo(bool_value(member(value, "is_solo"), "is_solo"));
    track.set_input_gain(number_value(member(value, "input_gain"), "input_gain"));
    track.set_output_gain(number_value(member(value, "output_gain"), "output_gain"));
    track.plugin_slots_mut() = chain_value(optional_member(value, "plugin_slots"), "plugin_slots");
    return track;
}

Clip clip_value(const json& value) {
    object_value(value, "clip");
    auto fade = [&](const char* key) {
        const json* found = optional_member(value, key);
        return found ? number_value(*found, key) : default_fade_duration;
    };
    return Clip(ClipId(unsigned_value(member(value, "id"), "id")),
                TrackId(unsigned_value(member(value, "track_id"), "track_id")),
                string_value(member(value, "source_audio_id"), "source_audio_id"),
                number_value(member(value, "source_audio_duration"), "source_audio_duration"),
                region_value(member(value, "source_region"), "source_region"),
                region_value(member(value, "track_region"), "track_region"),
                fade("fade_in_duration"), fade("fade_out_duration"));
}

Chapter chapter_value(const json& value) {
    object_value(value, "chapter");
    Chapter chapter(ChapterId(unsigned_value(member(value, "id"), "id")),
                    number_value(member(value, "from_sec"), "from_sec"));
    chapter.set_title(string_value(member(value, "title"), "title"));
    return chapter;
}

PluginSlot plugin_slot_value(const json& value) {
    object_value(value, "plugin slot");
    auto state = base64_decode(string_value(member(value, "plugin_state"), "plugin_state"));
    if (!state) {
        throw FormatError("'plugin_state' is not valid Base64");
    }
    PluginSlot slot(PluginSlotId(unsigned_value(member(value, "id"), "id")),
                    string_value(member(value, "plugin_description_id"), "plugin_description_id"),
                    string_value(member(value, "plugin_name"), "plugin_name"), std::move(*state));
    slot.set_is_bypassed(bool_value(member(value, "is_bypassed"), "is_bypassed"));
    return slot;
}

// Visits the members of a map object, handing over each key as an id.
template <class F>
void for_each_entry(const json& object, const char* what, F&& f) {
    object_value(object, what);
    for (const auto& [key, value] : object.items()) {
        f(id_key(key), value);
    }
}

}  // namespace

std::string serialize_project(const DataSource& ds) {
    ordered_json project = ordered_json::object();
    project["playhead_position_in_seconds"] = ds.project().playhead_position_in_seconds();
    project["master_gain"] = ds.project().master_gain();
    project["master_plugin_slots"] = chain_json(ds.project().master_plugin_slots());
    project["pixels_per_second"] = ds.project().pixels_per_second();

    ordered_json order = ordered_json::array();
    for (TrackId id : ds.track_order()) {
        order.push_back(id.get());
    }

    ordered_json document = ordered_json::object();
    document["version"] = ds.version();
    document["project"] = std::move(project);
    document["tracks"] = map_json(ds.tracks(), track_json);
    document["clips"] = map_json(ds.clips(), clip_json);
    document["chapters"] = map_json(ds.chapters(), chapter_json);
    document["plugin_slots"] = map_json(ds.plugin_slots(), plugin_slot_json);
    document["track_order"] = std::move(order);
    document["increasing_number"] = ds.increasing_number();
    return document.dump(2);
}

ParsedProject parse_project(std::string_view text) {
    ParsedProject result;
    try {
        // A key given twice would silently replace the first value: count the keys
        // of each object and compare with the members it ends up with.
        std::vector<std::size_t> keys_per_object;
        bool duplicate_key = false;
        json document = json::parse(
            text.begin(), text.end(),
            [&](int, json::parse_event_t event, json& parsed) {
                switch (event) {
                    case json::parse_event_t::object_start:
                        keys_per_object.push_back(0);
                        break;
                    case json::parse_event_t::key:
                        ++keys_per_object.back();
                        break;
                    case json::parse_event_t::object_end:
                        if (parsed.size() != keys_per_object.back()) {
                            duplicate_key = true;
                        }
                        keys_per_object.pop_back();
                        break;
                    default:
                        break;
                }
                return true;
            });
        if (duplicate_key) {
            throw FormatError("a key appears twice in one object");
        }
        object_value(document, "document");

        DataSource ds{DataSource::Empty{}};
        if (const json* version = optional_member(document, "version")) {
            ds.set_version(unsigned_value(*version, "version"));
        }
        const json& project = object_value(member(document, "project"), "project");
        Project& settings = ds.project_mut();
        settings.set_playhead_position_in_seconds(number_value(
            member(project, "playhead_position_in_seconds"), "playhead_position_in_seconds"));
        // Stored values are taken as they are, without the setters' clamping.
        settings.load_master_gain(number_value(member(project, "master_gain"), "master_gain"));
        settings.load_pixels_per_second(
            number_value(member(project, "pixels_per_second"), "pixels_per_second"));
        settings.master_plugin_slots_mut() =
            chain_value(optional_member(project, "master_plugin_slots"), "master_plugin_slots");

        for_each_entry(member(document, "tracks"), "tracks", [&](std::uint64_t key, const json& v) {
            Track track = track_value(v);
            ds.insert_track_raw_at(TrackId(key), std::move(track));
        });
        for_each_entry(member(document, "clips"), "clips", [&](std::uint64_t key, const json& v) {
            ds.insert_clip_raw_at(ClipId(key), clip_value(v));
        });
        for_each_entry(member(document, "chapters"), "chapters",
                       [&](std::uint64_t key, const json& v) {
                           ds.insert_chapter_raw_at(ChapterId(key), chapter_value(v));
                       });
        if (const json* slots = optional_member(document, "plugin_slots")) {
            for_each_entry(*slots, "plugin_slots", [&](std::uint64_t key, const json& v) {
                ds.insert_plugin_slot_raw_at(PluginSlotId(key), plugin_slot_value(v));
            });
        }
        std::vector<TrackId> order;
        if (const json* stored = optional_member(document, "track_order")) {
            if (!stored->is_array()) {
                throw FormatError("'track_order' is not an array");
            }
            for (const json& id : *stored) {
                order.emplace_back(unsigned_value(id, "track_order"));
            }
        }
        ds.set_track_order(std::move(order));
        ds.set_increasing_number(
            unsigned_value(member(document, "increasing_number"), "increasing_number"));
        result.data_source = std::move(ds);
    } catch (const std::exception& e) {
        result.error = e.what();
        result.data_source.reset();
    }
    return result;
}

}  // namespace dovren
