// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project_document.h"

#include <simdjson.h>
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/json_writer.h"

namespace dovren {

namespace {

// --- writing ---

void write_chain(JsonWriter& w, const PluginSlots& chain) {
    // Writes exactly kPluginSlotsPerChain entries and uses null for an empty position, so
    // chain_value can read entry i back into position i. For example, a chain with only position 2
    // mounted as slot 7 is written as [null,null,7,null].
    w.begin_array();
    for (const auto& slot : chain) {
        if (slot) {
            w.value(slot->get());
        } else {
            w.null();
        }
    }
    w.end_array();
}

// Written as a nested object; region_value reads it back through Members and requires both keys.
void write_region(JsonWriter& w, const AudioRegion& region) {
    w.begin_object();
    w.key("from_sec");
    w.value(region.from_sec);
    w.key("to_sec");
    w.value(region.to_sec);
    w.end_object();
}

// Writes every key that track_value requires. input_channels and plugin_slots are always written,
// although the reader also accepts files without them.
void write_track(JsonWriter& w, const Track& track) {
    w.begin_object();
    w.key("id");
    w.value(track.id().get());
    w.key("name");
    w.value(track.name());
    w.key("is_selected");
    w.value(track.is_selected());
    w.key("is_armed_for_recording");
    w.value(track.is_armed_for_recording());
    w.key("is_mute");
    w.value(track.is_mute());
    w.key("is_solo");
    w.value(track.is_solo());
    w.key("input_gain");
    w.value(track.input_gain());
    w.key("output_gain");
    w.value(track.output_gain());
    w.key("input_channels");
    w.begin_array();
    // Each channel is widened to uint64 so it goes through the same unsigned writer as ids, and
    // unsigned_value reads it back.
    for (const std::uint16_t channel : track.input_channels())
        w.value(static_cast<std::uint64_t>(channel));
    w.end_array();
    w.key("plugin_slots");
    write_chain(w, track.plugin_slots());
    w.end_object();
}

void write_clip(JsonWriter& w, const Clip& clip) {
    w.begin_object();
    w.key("id");
    w.value(clip.id().get());
    w.key("track_id");
    w.value(clip.track_id().get());
    w.key("source_audio_id");
    w.value(clip.source_audio_id());
    w.key("source_audio_duration");
    w.value(clip.source_audio_duration());
    w.key("source_region");
    write_region(w, clip.source_region());
    w.key("track_region");
    write_region(w, clip.track_region());
    w.key("fade_in_duration");
    w.value(clip.fade_in_duration());
    w.key("fade_out_duration");
    w.value(clip.fade_out_duration());
    // Left out at 0 dB: most clips keep their level, and their files stay as they were.
    if (clip.gain_db() != 0.0) {
        w.key("gain_db");
        w.value(clip.gain_db());
    }
    // Only takes the device dropped audio from carry it.
    if (clip.dropouts().count > 0) {
        w.key("dropouts");
        w.begin_object();
        w.key("count");
        // The reader refuses counts above the uint32 maximum, so a count written from the stored
        // uint32 always reads back.
        w.value(static_cast<std::uint64_t>(clip.dropouts().count));
        w.key("lost_seconds");
        w.value(clip.dropouts().lost_seconds);
        w.end_object();
    }
    w.end_object();
}

// A chapter stores only its start; the title and start are all chapter_value reads back.
void write_chapter(JsonWriter& w, const Chapter& chapter) {
    w.begin_object();
    w.key("id");
    w.value(chapter.id().get());
    w.key("title");
    w.value(chapter.title());
    w.key("from_sec");
    w.value(chapter.from_sec());
    w.end_object();
}

void write_plugin_slot(JsonWriter& w, const PluginSlot& slot) {
    w.begin_object();
    w.key("id");
    w.value(slot.id().get());
    w.key("plugin_description_id");
    w.value(slot.plugin_description_id());
    w.key("plugin_name");
    w.value(slot.plugin_name());
    w.key("plugin_state");
    // State bytes are arbitrary binary, so they are stored as Base64 text. plugin_slot_value
    // refuses the whole document if the string does not decode.
    w.value(base64_encode(slot.plugin_state()));
    w.key("is_bypassed");
    w.value(slot.is_bypassed());
    w.end_object();
}

template <class Map, class Write>
void write_map(JsonWriter& w, const Map& map, Write write) {
    w.begin_object();
    for (const auto& [id, value] : map) {
        // JSON object keys must be strings, so each id is written in decimal. id_key parses it
        // back and refuses anything else; for example "42" reads as 42, while "42x" fails because
        // parsing stops before the end.
        w.key(std::to_string(id.get()));
        write(w, value);
    }
    w.end_object();
}

// --- reading ---

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The members of one object by name; a name given twice makes the document invalid.
// Sorted by name: an object with very many unknown members (a hostile file) costs
// n log n to check, not n².
class Members {
public:
    // Copies every member into a vector and sorts it by name, so duplicate names end up next to
    // each other for adjacent_find. The string_view keys point into the parser's document, so a
    // Members must not outlive the parse that produced it.
    explicit Members(element value, const char* what) {
        object members;
        if (value.get_object().get(members) != simdjson::SUCCESS) {
            throw FormatError(std::string("'") + what + "' is not an object");
        }
        for (auto field : members)
            fields_.emplace_back(field.key, field.value);
        std::sort(fields_.begin(), fields_.end(), by_name);
        const auto twice =
            std::adjacent_find(fields_.begin(), fields_.end(),
                               [](const Field& a, const Field& b) { return a.first == b.first; });
        if (twice != fields_.end()) {
            throw FormatError("the key '" + std::string(twice->first) + "' appears twice");
        }
    }

    // Binary search over the sorted fields. Returning null for an absent name lets callers treat
    // optional keys differently from required ones. The pointer stays valid while this Members
    // lives.
    const element* find(std::string_view name) const {
        const auto it =
            std::lower_bound(fields_.begin(), fields_.end(), Field{name, element{}}, by_name);
        return it != fields_.end() && it->first == name ? &it->second : nullptr;
    }
    // Used for required keys: an absent key becomes a FormatError that names it.
    element at(const char* name) const {
        if (const element* found = find(name)) {
            return *found;
        }
        throw FormatError(std::string("missing key '") + name + "'");
    }

private:
    using Field = std::pair<std::string_view, element>;
    static bool by_name(const Field& a, const Field& b) { return a.first < b.first; }

    std::vector<Field> fields_;
};

// simdjson types a non-negative integer that fits int64 as INT64, and only larger ones as UINT64,
// so both are accepted. For example, 5 arrives as INT64 and 18446744073709551615 as UINT64, while
// -1 and 2.0 are refused.
std::uint64_t unsigned_value(element value, const char* what) {
    if (value.type() == element_type::UINT64) {
        return value.get_uint64().value_unsafe();
    }
    if (value.type() == element_type::INT64 && value.get_int64().value_unsafe() >= 0) {
        return static_cast<std::uint64_t>(value.get_int64().value_unsafe());
    }
    throw FormatError(std::string("'") + what + "' is not a non-negative integer");
}

// Integers are accepted as well, so 24 written without a fraction still reads as a number. A
// UINT64 above 2^53 can lose precision in the conversion.
double number_value(element value, const char* what) {
    switch (value.type()) {
        case element_type::DOUBLE:
            return value.get_double().value_unsafe();
        case element_type::INT64:
            return static_cast<double>(value.get_int64().value_unsafe());
        case element_type::UINT64:
            return static_cast<double>(value.get_uint64().value_unsafe());
        default:
            throw FormatError(std::string("'") + what + "' is not a number");
    }
}

// Only a JSON true or false is accepted; 0 and 1 are refused.
bool bool_value(element value, const char* what) {
    if (value.type() != element_type::BOOL) {
        throw FormatError(std::string("'") + what + "' is not a boolean");
    }
    return value.get_bool().value_unsafe();
}

std::string string_value(element value, const char* what) {
    if (value.type() != element_type::STRING) {
        throw FormatError(std::string("'") + what + "' is not a string");
    }
    return std::string(value.get_string().value_unsafe());
}

// Parses the whole key as unsigned decimal. A sign, a trailing character, an empty key or a value
// beyond uint64 all throw.
std::uint64_t id_key(std::string_view key) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (ec != std::errc() || end != key.data() + key.size() || key.empty()) {
        throw FormatError("'" + std::string(key) + "' is not an id");
    }
    return value;
}

// An absent chain means every position is empty. A present chain must be an array of exactly
// kPluginSlotsPerChain entries, each null or a slot id. The ids are stored as given, without
// looking them up in plugin_slots.
PluginSlots chain_value(const element* value, const char* what) {
    PluginSlots chain = default_plugin_slots();
    if (value == nullptr) {
        return chain;
    }
    simdjson::dom::array slots;
    if (value->get_array().get(slots) != simdjson::SUCCESS ||
        slots.size() != kPluginSlotsPerChain) {
        throw FormatError(std::string("'") + what + "' is not an array of four slots");
    }
    std::size_t i = 0;
    // i stays below kPluginSlotsPerChain because the array's size was checked above.
    for (element slot : slots) {
        if (slot.type() != element_type::NULL_VALUE) {
            chain[i] = PluginSlotId(unsigned_value(slot, what));
        }
        ++i;
    }
    return chain;
}

AudioRegion region_value(element value, const char* what) {
    Members m(value, what);
    return {number_value(m.at("from_sec"), "from_sec"), number_value(m.at("to_sec"), "to_sec")};
}

// The input channels a track records from: inputs 1 and 2 when the file is older
// than the field; a list that names no channel a device could have (none, more
// than two, one twice, an index beyond any device) is set back to that and
// counted in `reset_inputs`.
InputChannels input_channels_value(const element* found, std::size_t& reset_inputs) {
    // A file older than the field gets the default channels, and this is not counted in
    // reset_inputs.
    if (found == nullptr)
        return kDefaultInputChannels;
    simdjson::dom::array list;
    if (found->get_array().get(list) != simdjson::SUCCESS)
        throw FormatError("'input_channels' is not a list");
    InputChannels channels;
    for (element channel : list) {
        // Past any device either way: kept past kMostInputChannels, so refused below.
        const std::uint64_t index = unsigned_value(channel, "input_channels");
        // Clamping before the uint16 cast keeps a large index from wrapping into a small one. For
        // example, 70000 would otherwise become 4464.
        channels.push_back(
            static_cast<std::uint16_t>(std::min<std::uint64_t>(index, kMostInputChannels)));
    }
    if (valid_input_channels(channels))
        return channels;
    // An unusable list does not fail the load: it is replaced, and counted so the caller can
    // report how many tracks were reset.
    ++reset_inputs;
    return kDefaultInputChannels;
}

// Every key except input_channels and plugin_slots is required. The id inside the object is read
// separately from the map key it is stored under, and read_document's counter check looks at both.
Track track_value(element value, std::size_t& reset_inputs) {
    Members m(value, "track");
    Track track(TrackId(unsigned_value(m.at("id"), "id")));
    track.set_name(string_value(m.at("name"), "name"));
    track.set_selected(bool_value(m.at("is_selected"), "is_selected"));
    track.set_armed_for_recording(
        bool_value(m.at("is_armed_for_recording"), "is_armed_for_recording"));
    track.set_mute(bool_value(m.at("is_mute"), "is_mute"));
    track.set_solo(bool_value(m.at("is_solo"), "is_solo"));
    track.set_input_gain(number_value(m.at("input_gain"), "input_gain"));
    track.set_output_gain(number_value(m.at("output_gain"), "output_gain"));
    track.set_input_channels(input_channels_value(m.find("input_channels"), reset_inputs));
    track.plugin_slots_mut() = chain_value(m.find("plugin_slots"), "plugin_slots");
    return track;
}

// A gain outside the clip range (a hand-edited file, or one from a version with
// another range) is brought into it and counted in `clamped_gains`.
Clip clip_value(element value, std::size_t& clamped_gains) {
    // The fade lambda falls back to default_fade_duration when a key is absent, but a present
    // non-number still throws. Function arguments are evaluated in an unspecified order, so when
    // several keys are bad, which error is reported is not fixed.
    Members m(value, "clip");
    auto fade = [&](const char* key) {
        const element* found = m.find(key);
        return found ? number_value(*found, key) : default_fade_duration;
    };
    Clip clip(ClipId(unsigned_value(m.at("id"), "id")),
              TrackId(unsigned_value(m.at("track_id"), "track_id")),
              string_value(m.at("source_audio_id"), "source_audio_id"),
              number_value(m.at("source_audio_duration"), "source_audio_duration"),
              region_value(m.at("source_region"), "source_region"),
              region_value(m.at("track_region"), "track_region"), fade("fade_in_duration"),
              fade("fade_out_duration"));
    // Only a value that the clamp changes is counted. An absent gain_db leaves the clip at the
    // gain it was constructed with.
    if (const element* found = m.find("gain_db")) {
        const double stored = number_value(*found, "gain_db");
        const double gain_db = clamp_clip_gain_db(stored);
        if (gain_db != stored) {
            ++clamped_gains;
        }
        clip.set_gain_db(gain_db);
    }
    if (const element* found = m.find("dropouts")) {
        Members dropouts(*found, "dropouts");
        const std::uint64_t count = unsigned_value(dropouts.at("count"), "count");
        const double lost = number_value(dropouts.at("lost_seconds"), "lost_seconds");
        // Writing !(lost >= 0.0) also refuses NaN, which lost < 0.0 would let through. The count
        // bound keeps the cast below from truncating.
        if (count > std::numeric_limits<std::uint32_t>::max() || !(lost >= 0.0))
            throw FormatError("'dropouts' is out of range");
        clip.set_dropouts({static_cast<std::uint32_t>(count), lost});
    }
    return clip;
}

// How the project was last exported. Choices this version does not offer (a
// hand-edited file, a later version's) are dropped: the project still opens, and
// the export window starts from its usual choices.
std::optional<ExportSettings> export_settings_value(element value) {
    // Unlike the other readers, unsupported choices here produce nullopt instead of an error.
    // Missing keys and values of the wrong type still throw.
    Members m(value, "export");
    ExportSettings settings;
    const std::string format = string_value(m.at("format"), "format");
    if (format != "mp3" && format != "wav")
        return std::nullopt;
    settings.mp3 = format == "mp3";
    const double rate = number_value(m.at("sample_rate"), "sample_rate");
    const double channels = number_value(m.at("channels"), "channels");
    const double loudness = number_value(m.at("loudness_target"), "loudness_target");
    // Rates and channel counts other than the offered ones become 0, which valid_export_settings
    // below refuses. For example, a sample_rate of 96000 becomes 0, and the settings are dropped.
    settings.sample_rate = rate == 48000.0 ? 48000u : rate == 44100.0 ? 44100u : 0u;
    settings.channel_count = channels == 2.0 ? 2 : channels == 1.0 ? 1 : 0;
    // The range check comes before the cast because converting NaN, or a double beyond int32's
    // range, to int32 is undefined behaviour. Every target valid_export_settings accepts lies
    // within -100..0.
    if (!(loudness >= -100.0 && loudness <= 0.0))
        return std::nullopt;
    settings.loudness_target = static_cast<std::int32_t>(loudness);
    // The round trip catches fractions: -16.5 casts to -16, which differs from the stored value,
    // so the settings are dropped.
    if (static_cast<double>(settings.loudness_target) != loudness)
        return std::nullopt;
    // json_chapters is optional and defaults to false. Unlike the other choices, a value of the
    // wrong type here throws and fails the whole load instead of dropping the settings.
    const element* json = m.find("json_chapters");
    bool chapters = false;
    if (json != nullptr && json->get_bool().get(chapters) != simdjson::SUCCESS)
        throw FormatError("'json_chapters' is not a boolean");
    settings.json_chapters = chapters;
    if (!valid_export_settings(settings))
        return std::nullopt;
    return settings;
}

Chapter chapter_value(element value) {
    Members m(value, "chapter");
    Chapter chapter(ChapterId(unsigned_value(m.at("id"), "id")),
                    number_value(m.at("from_sec"), "from_sec"));
    chapter.set_title(string_value(m.at("title"), "title"));
    return chapter;
}

PluginSlot plugin_slot_value(element value) {
    Members m(value, "plugin slot");
    // The state is decoded before the other fields are read, so a bad Base64 string is reported
    // even if other keys are also wrong.
    auto state = base64_decode(string_value(m.at("plugin_state"), "plugin_state"));
    if (!state) {
        throw FormatError("'plugin_state' is not valid Base64");
    }
    PluginSlot slot(PluginSlotId(unsigned_value(m.at("id"), "id")),
                    string_value(m.at("plugin_description_id"), "plugin_description_id"),
                    string_value(m.at("plugin_name"), "plugin_name"), std::move(*state));
    slot.set_is_bypassed(bool_value(m.at("is_bypassed"), "is_bypassed"));
    return slot;
}

// Visits the members of a map object with each key read as an id. The keys go
// into an ordered map, so a key given twice shows up as an insertion that fails.
template <class Map, class Key, class Read>
void read_map(element value, const char* what, Map& map, Read read) {
    // Key is given explicitly because it cannot be deduced from the arguments. Each value is fully
    // read before insertion is tried, so a duplicate is reported only after its value parsed.
    // Duplicates are found by id value, so "7" and "07" collide, because from_chars reads both as
    // 7.
    object members;
    if (value.get_object().get(members) != simdjson::SUCCESS) {
        throw FormatError(std::string("'") + what + "' is not an object");
    }
    for (auto field : members) {
        const Key key(id_key(field.key));
        if (!map.try_emplace(key, read(field.value)).second) {
            throw FormatError("the key '" + std::string(field.key) + "' appears twice");
        }
    }
}

}  // namespace

std::string serialize_project(const DataSource& ds) {
    JsonWriter w;
    // Only a capacity hint scaled by the number of clips and tracks; the output does not depend on
    // it.
    w.reserve(1024 + ds.clips().size() * 480 + ds.tracks().size() * 400);
    // The layout written here is what read_document requires: version, project, the four maps,
    // track_order and increasing_number.
    w.begin_object();
    w.key("version");
    w.value(ds.version());
    w.key("project");
    w.begin_object();
    w.key("playhead_position_in_seconds");
    w.value(ds.project().playhead_position_in_seconds());
    w.key("master_gain");
    w.value(ds.project().master_gain());
    w.key("master_plugin_slots");
    write_chain(w, ds.project().master_plugin_slots());
    w.key("pixels_per_second");
    w.value(ds.project().pixels_per_second());
    // The export object is written only when settings exist. On reading, its absence leaves the
    // settings empty.
    if (const auto& exported = ds.project().export_settings()) {
        w.key("export");
        w.begin_object();
        w.key("format");
        w.value(exported->mp3 ? "mp3" : "wav");
        w.key("sample_rate");
        w.value(static_cast<std::uint64_t>(exported->sample_rate));
        w.key("channels");
        w.value(static_cast<std::uint64_t>(exported->channel_count));
        w.key("loudness_target");
        // Written as a double; export_settings_value reads it as a number and drops the settings
        // unless it is a whole value in range.
        w.value(static_cast<double>(exported->loudness_target));
        w.key("json_chapters");
        w.value(exported->json_chapters);
        w.end_object();
    }
    w.end_object();
    w.key("tracks");
    write_map(w, ds.tracks(), write_track);
    w.key("clips");
    write_map(w, ds.clips(), write_clip);
    w.key("chapters");
    write_map(w, ds.chapters(), write_chapter);
    w.key("plugin_slots");
    write_map(w, ds.plugin_slots(), write_plugin_slot);
    w.key("track_order");
    w.begin_array();
    for (TrackId id : ds.track_order()) {
        w.value(id.get());
    }
    w.end_array();
    w.key("increasing_number");
    w.value(ds.increasing_number());
    w.end_object();
    return w.take();
}

namespace {
// Declared ahead so that parse and parse_file, defined before it, can call it.
ParsedProject read_document(simdjson::dom::parser& parser, const char* bytes, std::size_t size);
}  // namespace

// Holds the parser and the text buffer across calls, so a reader reused for many documents reuses
// their memory.
struct ProjectDocumentReader::Buffers {
    simdjson::dom::parser parser;
    // The document's bytes followed by the padding the parser reads past the end.
    std::vector<char> text;

    // Grows only, never shrinks, and always leaves SIMDJSON_PADDING spare bytes past size. The
    // returned pointer stays valid until a later prepare has to grow the buffer.
    char* prepare(std::size_t size) {
        if (text.size() < size + simdjson::SIMDJSON_PADDING) {
            text.resize(size + simdjson::SIMDJSON_PADDING);
        }
        return text.data();
    }
};

ProjectDocumentReader::ProjectDocumentReader() : buffers_(std::make_unique<Buffers>()) {}
ProjectDocumentReader::~ProjectDocumentReader() = default;

ParsedProject ProjectDocumentReader::parse(std::string_view text) {
    // The text is copied into the padded buffer because the parser may read past the document's
    // end.
    char* into = buffers_->prepare(text.size());
    std::copy(text.begin(), text.end(), into);
    return read_document(buffers_->parser, into, text.size());
}

ParsedProject ProjectDocumentReader::parse_file(const std::string& path) {
    ParsedProject result;
    std::string error;
    // The callback lets the file be read straight into the padded buffer, with no extra copy. An
    // empty result means the read failed, and the error text it left is passed on.
    const std::optional<std::size_t> size = read_file_into(
        path, [this](std::size_t n) { return buffers_->prepare(n); }, error);
    if (!size) {
        result.error = error;
        return result;
    }
    return read_document(buffers_->parser, buffers_->text.data(), *size);
}

// Builds a new reader for each call, so nothing is reused between calls. Code that parses
// repeatedly can keep a ProjectDocumentReader instead.
ParsedProject parse_project(std::string_view text) {
    return ProjectDocumentReader().parse(text);
}

namespace {

// Every error becomes result.error with no data source, so a call yields either a complete
// DataSource or none.
ParsedProject read_document(simdjson::dom::parser& parser, const char* bytes, std::size_t size) {
    ParsedProject result;
    try {
        element document;
        // Passing false tells the parser not to reallocate, because the caller's buffer already
        // holds the required padding.
        if (auto error = parser.parse(bytes, size, false).get(document); error) {
            throw FormatError(simdjson::error_message(error));
        }
        // Reading the top level through Members refuses a document that names a top-level key
        // twice.
        Members top(document, "document");

        DataSource ds{DataSource::Empty{}};
        // version is optional; when it is absent, the DataSource keeps the value it was
        // constructed with.
        if (const element* version = top.find("version")) {
            ds.set_version(unsigned_value(*version, "version"));
        }
        Members project(top.at("project"), "project");
        Project& settings = ds.project_mut();
        settings.set_playhead_position_in_seconds(number_value(
            project.at("playhead_position_in_seconds"), "playhead_position_in_seconds"));
        // Stored values are taken as they are, without the setters' clamping.
        settings.load_master_gain(number_value(project.at("master_gain"), "master_gain"));
        settings.load_pixels_per_second(
            number_value(project.at("pixels_per_second"), "pixels_per_second"));
        settings.master_plugin_slots_mut() =
            chain_value(project.find("master_plugin_slots"), "master_plugin_slots");
        // Settings that are present but unsupported come back as nullopt, and the project still
        // loads.
        if (const element* exported = project.find("export"))
            settings.set_export_settings(export_settings_value(*exported));

        // Tracks are read first so that clips can be checked against them below.
        std::map<TrackId, Track> tracks;
        read_map<decltype(tracks), TrackId>(top.at("tracks"), "tracks", tracks, [&](element track) {
            return track_value(track, result.reset_inputs);
        });
        std::map<ClipId, Clip> clips;
        read_map<decltype(clips), ClipId>(top.at("clips"), "clips", clips, [&](element clip) {
            return clip_value(clip, result.clamped_gains);
        });
        // A clip of no track could be neither seen nor removed, yet its audio
        // would be decoded at every opening: older versions left such clips
        // behind when a track was deleted.
        result.dropped_clips = std::erase_if(clips, [&tracks](const auto& entry) {
            // std::erase_if returns how many entries it removed, and that number becomes
            // dropped_clips.
            return !tracks.contains(entry.second.track_id());
        });
        std::map<ChapterId, Chapter> chapters;
        read_map<decltype(chapters), ChapterId>(top.at("chapters"), "chapters", chapters,
                                                chapter_value);
        std::map<PluginSlotId, PluginSlot> slots;
        // plugin_slots and track_order are optional, while tracks, clips and chapters are
        // required.
        if (const element* stored = top.find("plugin_slots")) {
            read_map<decltype(slots), PluginSlotId>(*stored, "plugin_slots", slots,
                                                    plugin_slot_value);
        }
        std::vector<TrackId> order;
        if (const element* stored = top.find("track_order")) {
            simdjson::dom::array ids;
            if (stored->get_array().get(ids) != simdjson::SUCCESS) {
                throw FormatError("'track_order' is not an array");
            }
            for (element id : ids) {
                // Entries are kept as stored; they are not looked up in the track map here.
                order.emplace_back(unsigned_value(id, "track_order"));
            }
        }
        std::uint64_t counter = unsigned_value(top.at("increasing_number"), "increasing_number");
        // New ids come from this counter: one below an id already in the file
        // would hand that id out again, and the new object would replace the old.
        auto raise_counter = [&counter](const auto& map) {
            // Both the map key and the object's own id are considered, since a hand-edited file
            // can make them differ. For example, a counter of 10 with a track keyed 12 whose id is
            // 15 becomes 15.
            for (const auto& [key, value] : map)
                counter = std::max({counter, key.get(), value.id().get()});
        };
        raise_counter(tracks);
        raise_counter(clips);
        raise_counter(chapters);
        raise_counter(slots);

        // The maps are handed over only after everything has parsed, so an exception part way
        // through never leaves a partly filled DataSource in the result.
        ds.set_contents(std::move(tracks), std::move(clips), std::move(chapters), std::move(slots));
        ds.set_track_order(std::move(order));
        ds.set_increasing_number(counter);
        result.data_source = std::move(ds);
    } catch (const std::exception& e) {
        result.error = e.what();
        // reset_inputs, clamped_gains and dropped_clips keep whatever they had counted before the
        // failure.
        result.data_source.reset();
    }
    return result;
}

}  // namespace

}  // namespace dovren
