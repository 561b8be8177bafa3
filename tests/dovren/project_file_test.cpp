// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <random>

#include <nlohmann/json.hpp>

#include "content_equality.h"
#include "controllers/project_controller.h"
#include "dovren.h"
#include "models/project_document.h"
#include "test_files.h"
#include "util/json_writer.h"

namespace dovren {
namespace {

using testing_files::read_text;
using testing_files::TempDir;
using testing_files::write_text;

// Exact text serialize_project writes for a default DataSource: two-space indents, doubles always
// with a decimal part, four empty master slots, one track with id 1, and the counter at 1.
constexpr const char* kNewProject = R"({
  "version": 1,
  "project": {
    "playhead_position_in_seconds": 0.0,
    "master_gain": 1.0,
    "master_plugin_slots": [
      null,
      null,
      null,
      null
    ],
    "pixels_per_second": 24.0
  },
  "tracks": {
    "1": {
      "id": 1,
      "name": "Untitled Track",
      "is_selected": true,
      "is_armed_for_recording": true,
      "is_mute": false,
      "is_solo": false,
      "input_gain": 1.0,
      "output_gain": 1.0,
      "input_channels": [
        0
      ],
      "plugin_slots": [
        null,
        null,
        null,
        null
      ]
    }
  },
  "clips": {},
  "chapters": {},
  "plugin_slots": {},
  "track_order": [
    1
  ],
  "increasing_number": 1
})";

// Compares byte for byte, so any change to key order, indentation or number format in the writer
// fails here.
TEST(ProjectDocument, NewProjectIsWrittenExactly) {
    EXPECT_EQ(serialize_project(DataSource()), kNewProject);
}

// Each double is written in the shortest form that reads back to the same value. Integral values
// below 1e15 get ".0" so they still look like doubles, exponent form starts at 1e15 and below
// 1e-4, and NaN and infinity become null, as JSON has no form for them.
TEST(JsonWriter, DoublesAreShortestAndAlwaysLookLikeDoubles) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {24.0, "24.0"},
        {0.003, "0.003"},
        {-0.5, "-0.5"},
        {-0.0, "-0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {337.884683361914, "337.884683361914"},
        {123456789012345.0, "123456789012345.0"},
        {1234567890123456.0, "1.234567890123456e+15"},
        {1e15, "1e+15"},
        {0.0001, "0.0001"},
        {1e-5, "1e-05"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [number, text] : cases) {
        JsonWriter w;
        w.value(number);
        EXPECT_EQ(w.take(), text);
        // Reading the text back with strtod proves the short form loses no bits; null has no
        // number to compare, so it is skipped.
        if (std::string_view(text) != "null") {
            EXPECT_EQ(std::strtod(text, nullptr), number);
        }
    }
    JsonWriter w;
    w.begin_object();
    w.key("s");
    w.value(std::string_view("q\"\\\b\f\n\r\t\x01\x7f\xc3\xa9"));
    w.key("a");
    w.begin_array();
    w.end_array();
    w.end_object();
    // An empty array stays on one line as []; members of non-empty containers each get their own
    // indented line.
    EXPECT_EQ(w.take(),
              "{\n  \"s\": \"q\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7f\xc3\xa9\",\n  \"a\": []\n}");
}

// Checks one clip's whole block, including the escaped quotes in its source path, and that plugin
// state bytes are written as Base64 text, empty state giving an empty string.
TEST(ProjectDocument, ClipsAndSlotsAreWrittenInTheirLayout) {
    DataSource ds;
    ds.add_clip(Clip(ClipId(12), TrackId(1), "/Music/take \"one\".wav", 61.5, {0.5, 3.0},
                     {10.0, 12.5}, 0.003, 0.25));
    // The false call mounts on the master chain at slot 1, which is why the master slot list holds
    // the new slot's id 2 at index 1; the true call mounts on track 1.
    ds.mount_plugin(false, TrackId(0), 1, "builtin.gain", "Gain", {});
    ds.mount_plugin(true, TrackId(1), 0, "vst3.x", "X", {0xff, 0x00, 0x10});
    const std::string text = serialize_project(ds);
    EXPECT_NE(text.find(R"(    "12": {
      "id": 12,
      "track_id": 1,
      "source_audio_id": "/Music/take \"one\".wav",
      "source_audio_duration": 61.5,
      "source_region": {
        "from_sec": 0.5,
        "to_sec": 3.0
      },
      "track_region": {
        "from_sec": 10.0,
        "to_sec": 12.5
      },
      "fade_in_duration": 0.003,
      "fade_out_duration": 0.25
    }
  },)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("plugin_state": "",)"), std::string::npos);
    EXPECT_NE(text.find(R"("plugin_state": "/wAQ",)"), std::string::npos);
    EXPECT_NE(text.find(R"("master_plugin_slots": [
      null,
      2,)"),
              std::string::npos);
}

// Random projects, with the awkward values a real one can hold.
DataSource random_project(unsigned seed) {
    // A fixed seed gives the same project on every run, so a seed named by SCOPED_TRACE in a
    // failure can be examined again.
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(rng);
    };
    // pick(n) draws an integer from 0 to n-1 inclusive.
    auto pick = [&](int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); };
    // Values that stress the number writer: a sum with rounding error, subnormal and extreme
    // magnitudes, a third, the 1e15 and 1e-4 switches to exponent form, and negative zero.
    const double awkward[] = {0.1 + 0.2,          1e-300, 1e300, 5e-324, 1.0 / 3.0, 123456789.125,
                              1234567890123456.0, 1e15,   1e-5,  0.0001, -0.0,      -2.5e-7};
    constexpr int kAwkward = static_cast<int>(std::size(awkward));
    DataSource ds;
    // The first pass always runs because the bound is at least 1, so the clip and slot code below
    // always has a track to use.
    for (int t = 0; t < 1 + pick(5); ++t) {
        Track track(ds.get_next_track_id());
        // Half the names carry non-ASCII text, quotes, a newline and a backslash to exercise
        // string escaping.
        track.set_name(pick(2) ? "Gäst 🎙 \"quoted\"\n\\" : "Host");
        track.set_mute(pick(2));
        track.set_output_gain(awkward[pick(kAwkward)]);
        // Appending at the current size keeps tracks in the order they were made.
        ds.add_track_at_index(std::move(track), ds.track_order().size());
    }
    for (int c = 0; c < pick(30); ++c) {
        const double from = uniform(0, 600);
        Clip clip(ds.get_next_clip_id(),
                  ds.track_order()[pick(static_cast<int>(ds.track_order().size()))],
                  "/audio/" + std::to_string(pick(4)) + ".wav", awkward[pick(kAwkward)],
                  {uniform(0, 1), uniform(1, 2)}, {from, from + uniform(0, 20)}, uniform(0, 1),
                  awkward[pick(kAwkward)]);
        if (pick(2)) {
            clip.set_gain_db(uniform(kMinClipGainDb, kMaxClipGainDb));
        }
        if (pick(4) == 0) {
            // About a quarter of the clips get a count of 1 to 40 dropouts, so across seeds the
            // optional field is both present and absent.
            clip.set_dropouts({static_cast<std::uint32_t>(1 + pick(40)), uniform(0, 2)});
        }
        ds.add_clip(std::move(clip));
    }
    for (int c = 0; c < pick(6); ++c) {
        Chapter chapter(ds.get_next_chapter_id(), uniform(0, 3600));
        // Titles carry a tab and a control byte so escaping is exercised in chapters too.
        chapter.set_title("Kapitel " + std::to_string(c) + " \t\x01");
        ds.add_chapter(std::move(chapter));
    }
    for (int s = 0; s < pick(6); ++s) {
        std::vector<std::uint8_t> state(static_cast<std::size_t>(pick(40)));
        for (auto& b : state) {
            b = static_cast<std::uint8_t>(pick(256));
        }
        const bool on_track = pick(2);
        // Slot state is 0 to 39 random bytes, empty included, mounted on the master chain or the
        // first track at one of four slot indexes.
        ds.mount_plugin(on_track, ds.track_order()[0], static_cast<std::size_t>(pick(4)), "d", "n",
                        std::move(state));
    }
    if (pick(2)) {
        // As the editor deletes a track: with its clips.
        const TrackId first = ds.track_order()[0];
        const auto on_first = ds.clips_of_track(first);
        // The ids are copied into a vector first, so delete_clip never changes the collection
        // being walked.
        for (ClipId id : std::vector<ClipId>(on_first.begin(), on_first.end()))
            ds.delete_clip(id);
        ds.delete_track_at_index(0);
    }
    ds.project_mut().set_playhead_position_in_seconds(awkward[pick(kAwkward)]);
    // The random zoom lies inside the setter's 0.25..24000 range, so it is stored without
    // clamping.
    ds.project_mut().set_pixels_per_second(uniform(0.25, 24000));
    return ds;
}

// For 40 seeds: save, load and save again must give identical text, an independent JSON parser
// must accept that text, and the loaded project must match the original in content.
TEST(ProjectDocument, RandomProjectsSurviveSaveLoadSave) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const DataSource original = random_project(seed);
        const std::string text = serialize_project(original);
        ParsedProject parsed = parse_project(text);
        ASSERT_TRUE(parsed.data_source) << parsed.error;
        EXPECT_EQ(serialize_project(*parsed.data_source), text);
        // An independent JSON reader takes it too.
        EXPECT_TRUE(nlohmann::json::accept(text));

        ProjectController pc;
        pc.reset_project(std::move(*parsed.data_source));
        // The expected copy goes through the same resets of the clip-per-track lookup and clip
        // status flags, so the comparison sees only what the file carries.
        DataSource expected = original;
        expected.reset_clip_id_for_track();
        expected.for_each_clip_flags([](Clip& c) { c.reset_status(); });
        expect_same_content(pc.data_source(), expected);
    }
}

// A minimal valid document with one clip and one slot, to be bent by each case.
std::string base_document() {
    // Clip 2 on track 1 and a track slot holding three state bytes. The cases below find and
    // replace exact substrings of this text, so any change to the writer's layout shows up as a
    // failed find.
    DataSource ds;
    ds.add_clip(Clip(ClipId(2), TrackId(1), "/a.wav", 10, {0, 10}, {0, 10}, 0.5, 0.5));
    ds.mount_plugin(true, TrackId(1), 0, "d", "n", {1, 2, 3});
    ds.set_increasing_number(3);
    return serialize_project(ds);
}

// Only the first match is replaced; a missing pattern fails the current test and returns the text
// unchanged.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class ProjectFileTest : public testing::Test {
protected:
    DovrenController* c() { return controller.get(); }
    uint64_t load(const std::string& path) {
        return dovren_controller_load_project_from(c(), path.c_str());
    }

    TempDir dir;
    // The C API handle is released through dovren_controller_destroy when the fixture goes away.
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller{
        dovren_controller_create(), dovren_controller_destroy};
};

// Older versions kept a deleted track's clips in the file.
TEST(ProjectDocument, ClipsOfNoTrackAreLeftOut) {
    // Clip 8 names track 7, which does not exist; the file still loads, but that clip is left out
    // and counted in dropped_clips.
    const std::string text = replace(base_document(), "\"clips\": {", R"("clips": {
    "8": {"id": 8, "track_id": 7, "source_audio_id": "/gone.wav", "source_audio_duration": 4,
          "source_region": {"from_sec": 0, "to_sec": 4}, "track_region": {"from_sec": 0, "to_sec": 4}},)");
    ParsedProject parsed = parse_project(text);
    ASSERT_TRUE(parsed.data_source) << parsed.error;
    EXPECT_EQ(parsed.dropped_clips, 1u);
    ASSERT_EQ(parsed.data_source->clips().size(), 1u);
    EXPECT_EQ(parsed.data_source->clips().begin()->second.track_id(), TrackId(1));
    // The unchanged document drops nothing, so the count really follows the input.
    EXPECT_EQ(parse_project(base_document()).dropped_clips, 0u);
}

// Each case writes a document and loads it; the expected state is 0 on success, 1002 for the
// version-2 case, and 1001 for every other refused file.
TEST_F(ProjectFileTest, ReadingRules) {
    const std::string base = base_document();
    struct Case {
        const char* name;
        std::string text;
        uint64_t state;
    };
    // Missing version or fade keys, unknown keys and version 0 are tolerated. Duplicate keys at
    // any depth, a wrong master slot count, bad or unpadded Base64, a missing name, a null or
    // wrongly typed value, a negative or non-numeric id, and a fractional counter each refuse the
    // file.
    const Case cases[] = {
        {"as written", base, 0},
        {"without optional keys",
         replace(replace(replace(base, "\"version\": 1,", ""), "\"fade_in_duration\": 0.5,", ""),
                 "\"is_bypassed\": false\n",
                 "\"is_bypassed\": false, \"extra\": [1, {\"x\": 2}]\n"),
         0},
        {"unknown keys everywhere",
         replace(replace(base, "\"version\": 1,", "\"version\": 1, \"future\": {\"a\": [null]},"),
                 "\"from_sec\": 0.0,", "\"from_sec\": 0.0, \"beats\": 4,"),
         0},
        {"version 0", replace(base, "\"version\": 1,", "\"version\": 0,"), 0},
        {"version 2", replace(base, "\"version\": 1,", "\"version\": 2,"), 1002},
        {"version 2 and an unreadable body",
         replace(replace(base, "\"version\": 1,", "\"version\": 7,"), "\"plugin_name\"", "\"x\""),
         1001},
        {"no counter", replace(base, "\"increasing_number\": 3", "\"counter\": 3"), 1001},
        {"three master slots",
         replace(base, "null,\n      null,\n      null,\n      null", "null, null, null"), 1001},
        {"duplicate top-level key",
         replace(base, "\"version\": 1,", "\"clips\": {}, \"version\": 1,"), 1001},
        {"duplicate nested key",
         replace(base, "\"is_mute\": false,", "\"is_mute\": false, \"is_mute\": true,"), 1001},
        {"bad Base64", replace(base, "\"AQID\"", "\"AQI=D\""), 1001},
        {"Base64 without padding", replace(base, "\"AQID\"", "\"AQ\""), 1001},
        {"missing track name", replace(base, "\"name\": \"Untitled Track\",", ""), 1001},
        {"a gain that is null", replace(base, "\"input_gain\": 1.0", "\"input_gain\": null"), 1001},
        {"a clip gain that is not a number",
         replace(base, "\"fade_out_duration\": 0.5",
                 "\"fade_out_duration\": 0.5, \"gain_db\": \"-6\""),
         1001},
        {"a negative id", replace(base, "\"track_id\": 1,", "\"track_id\": -1,"), 1001},
        {"an id that is not a number", replace(base, "\"2\": {", "\"two\": {"), 1001},
        {"a fractional counter",
         replace(base, "\"increasing_number\": 3", "\"increasing_number\": 3.5"), 1001},
        {"not JSON", "this is not a project", 1001},
        {"truncated", base.substr(0, base.size() / 2), 1001},
        {"an array", "[1, 2, 3]", 1001},
        {"empty", "", 1001},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Before each load the project gets an extra track and an undo step, so the checks below
        // can tell a replaced project from an untouched one.
        dovren_controller_reset_project(c());
        dovren_controller_add_track(c(), 0);  // something to lose
        const std::string path = dir.file("case.morvane");
        write_text(path, test.text);
        EXPECT_EQ(load(path), test.state);
        // A good load replaces the project with the file's one track and one clip and clears the
        // undo history.
        if (test.state == 0) {
            EXPECT_EQ(dovren_controller_get_number_of_tracks(c()), 1u);
            EXPECT_EQ(dovren_controller_get_number_of_clips(c(), 1), 1u);
            EXPECT_FALSE(dovren_controller_can_undo(c()));
        } else {
            EXPECT_EQ(dovren_controller_get_number_of_tracks(c()), 2u);  // left untouched
            EXPECT_TRUE(dovren_controller_can_undo(c()));
        }
    }
    // A missing file, a folder, a path whose bytes are not valid UTF-8, and a null pointer all
    // give the same failure state.
    EXPECT_EQ(load(dir.file("missing.morvane")), 1001u);
    EXPECT_EQ(load(dir.path().string()), 1001u);  // a folder
    EXPECT_EQ(load("/tmp/\xFF\xFE.morvane"), 1001u);
    EXPECT_EQ(dovren_controller_load_project_from(c(), nullptr), 1001u);
}

// A project file cannot hold NaN or infinity: edits with such times are ignored,
// so whatever the caller passes, the project saves and loads again.
TEST_F(ProjectFileTest, NonFiniteTimesAreIgnored) {
    dovren_controller_add_track(c(), 0);
    // import_clip gives the new clip's id, or kAbsentId when it refuses; this clip starts at 1.0
    // on the track.
    const uint64_t clip = dovren_controller_import_clip(c(), 0, "/a.wav", 10.0, 1.0);
    ASSERT_NE(clip, dovren::kAbsentId);
    dovren_controller_add_chapter(c(), 2.0);
    const uint64_t chapter = dovren_controller_get_chapter_id_at_index(c(), 0);
    const uint64_t track = dovren_controller_get_track_id_at_index(c(), 0);
    // Every edit in the loop gets exactly one non-finite argument; afterwards the clip count, the
    // clip's start, the chapter and the playhead must be as before.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(dovren_controller_import_clip(c(), 0, "/b.wav", bad, 20.0), dovren::kAbsentId);
        EXPECT_EQ(dovren_controller_import_clip(c(), 0, "/b.wav", 1.0, bad), dovren::kAbsentId);
        dovren_controller_add_clip(c(), track, "/b.wav", 5.0, 0.0, 1.0, 30.0, bad);
        dovren_controller_update_clip_fade_in(c(), clip, bad);
        dovren_controller_update_clip_fade_out(c(), clip, bad);
        dovren_controller_adjust_clip_region(c(), clip, bad, 5.0);
        dovren_controller_select_clip(c(), clip);
        EXPECT_FALSE(dovren_controller_shift_clip(c(), 0, bad));
        dovren_controller_cut_clip_by_region(c(), clip, 2.0, bad);
        dovren_controller_delete_clips_in_region(c(), 0, 1, bad, 3.0);
        dovren_controller_remove_gap(c(), track, bad);
        dovren_controller_add_chapter(c(), bad);
        dovren_controller_shift_chapter(c(), chapter, bad);
        // The setter returns the stored playhead, which stays 0 when the value is refused.
        EXPECT_EQ(dovren_controller_set_playhead_position_in_seconds(c(), bad), 0.0);
    }
    EXPECT_EQ(dovren_controller_get_number_of_clips(c(), track), 1u);
    EXPECT_EQ(dovren_clip_get_track_region(c(), clip).from, 1.0);
    EXPECT_EQ(dovren_controller_get_number_of_chapters(c()), 1u);
    EXPECT_EQ(dovren_chapter_from_sec(c(), chapter), 2.0);
    const std::string path = dir.file("finite.morvane");
    ASSERT_TRUE(dovren_controller_save_project_to(c(), path.c_str()));
    EXPECT_EQ(load(path), 0u);
}

// Loads one document with several changes at once and checks what the loader fills in and what it
// keeps.
TEST_F(ProjectFileTest, LoadedDefaultsAndStoredValues) {
    std::string text = base_document();
    // With both fades replaced by an unknown key, the loader's default fade-in of 0.003 seconds is
    // what reads back later.
    text =
        replace(text, "\"fade_in_duration\": 0.5,\n      \"fade_out_duration\": 0.5", "\"x\": 0");
    // Without track_order, tracks come in ascending id order, so track 1 precedes track 9 even
    // though 9 is written first.
    text = replace(text, "\"track_order\": [\n    1\n  ],", "");
    text = replace(text, "\"master_gain\": 1.0", "\"master_gain\": 1.5");  // not clamped on read
    text = replace(text, "\"increasing_number\": 3",
                   "\"increasing_number\": 1");  // below the ids in use
    // Empties the track's slot 0, so its slot id reads back as all ones.
    text = replace(text, "\"plugin_slots\": [\n        2,", "\"plugin_slots\": [\n        null,");
    text = replace(text, "\"tracks\": {", R"("tracks": {
    "9": {"id": 9, "name": "B", "is_selected": false, "is_armed_for_recording": false,
          "is_mute": true, "is_solo": false, "input_gain": 0.5, "output_gain": 2},)");
    const std::string path = dir.file("p.morvane");
    write_text(path, text);
    ASSERT_EQ(load(path), 0u);
    EXPECT_EQ(dovren_controller_get_track_id_at_index(c(), 0), 1u);  // ascending ids
    EXPECT_EQ(dovren_controller_get_track_id_at_index(c(), 1), 9u);
    EXPECT_EQ(dovren_project_get_master_gain(c()), 1.5);
    // The sample rate is not in the file, so it reads 0 after a load.
    EXPECT_EQ(dovren_project_get_samples_per_second(c()), 0u);
    uint64_t clip = dovren_controller_get_clip_id_at_index(c(), 1, 0);
    EXPECT_EQ(dovren_clip_get_fade_in_duration(c(), clip), 0.003);
    EXPECT_EQ(dovren_controller_get_plugin_slot_id(c(), 1, 0), ~uint64_t{0});
    // The load sets this flag and reading it clears it, so a second read gives false.
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()));
    EXPECT_TRUE(dovren_controller_has_track_sequence_updated(c()) == false);
    // New ids start above every id in the file, whatever its counter says.
    EXPECT_EQ(dovren_controller_add_track(c(), 2), 10u);
    EXPECT_EQ(dovren_controller_get_number_of_clips(c(), 1), 1u);
}

// A clip's gain is written only where it is not 0 dB, so files without any keep
// their layout; a stored gain beyond the range is brought into it and logged.
TEST_F(ProjectFileTest, ClipGainIsLoadedWithinItsRangeAndSavedAsLoaded) {
    const std::string base = base_document();
    EXPECT_EQ(base.find("gain_db"), std::string::npos);
    struct Case {
        const char* stored;  // null: no gain_db key
        double loaded;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, 0.0, false},   {"3.5", 3.5, false}, {"-80", -60.0, true},  {"30", 24.0, true},
        {"-60.0", -60.0, false}, {"24", 24.0, false}, {"1e300", 24.0, true},
    };
    const std::string path = dir.file("gain.morvane");
    const std::string saved = dir.file("saved.morvane");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stored != nullptr ? test.stored : "absent");
        write_text(path, test.stored == nullptr
                             ? base
                             : replace(base, "\"fade_out_duration\": 0.5",
                                       std::string("\"fade_out_duration\": 0.5, \"gain_db\": ") +
                                           test.stored));
        // The warning goes to stdout, so only the load is captured.
        testing::internal::CaptureStdout();
        const uint64_t state = load(path);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(state, 0u);
        EXPECT_EQ(dovren_clip_get_gain_db(c(), dovren_controller_get_clip_id_at_index(c(), 1, 0)),
                  test.loaded);
        EXPECT_EQ(log.find("[WARN] project loaded with 1 clip gain outside") != std::string::npos,
                  test.logged)
            << log;

        ASSERT_TRUE(dovren_controller_save_project_to(c(), saved.c_str()));
        const nlohmann::json clip = nlohmann::json::parse(read_text(saved))["clips"]["2"];
        // An absent key and 0 dB are the same to the writer: the key is written only for a nonzero
        // gain.
        EXPECT_EQ(clip.contains("gain_db"), test.loaded != 0.0);
        EXPECT_EQ(clip.value("gain_db", 0.0), test.loaded);
    }
}

// How the project was last exported: none in older files, kept as stored, and
// choices no export offers dropped without refusing the project.
TEST_F(ProjectFileTest, ExportChoicesAreKeptWithTheProject) {
    const std::string base = base_document();
    struct Case {
        const char* stored;  // null: no export key
        bool kept;
    };
    // Only the wav block at 48000 Hz in stereo is kept; the other three each hold a choice no
    // export offers and load as no settings at all, while the project still opens.
    const Case cases[] = {
        {nullptr, false},
        {"{\"format\": \"wav\", \"sample_rate\": 48000, \"channels\": 2, "
         "\"loudness_target\": -16.0, \"json_chapters\": true}",
         true},
        {"{\"format\": \"flac\", \"sample_rate\": 48000, \"channels\": 2, "
         "\"loudness_target\": -16, \"json_chapters\": true}",
         false},
        {"{\"format\": \"mp3\", \"sample_rate\": 22050, \"channels\": 1, "
         "\"loudness_target\": 0, \"json_chapters\": false}",
         false},
        {"{\"format\": \"mp3\", \"sample_rate\": 44100, \"channels\": 1, "
         "\"loudness_target\": -14, \"json_chapters\": false}",
         false},
    };
    const std::string path = dir.file("export.morvane");
    const std::string saved = dir.file("saved.morvane");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stored != nullptr ? test.stored : "absent");
        write_text(path, test.stored == nullptr
                             ? base
                             : replace(base, "\"pixels_per_second\"",
                                       std::string("\"export\": ") + test.stored +
                                           ", \"pixels_per_second\""));
        ASSERT_EQ(load(path), 0u);
        DovrenExportSettings settings{};
        ASSERT_EQ(dovren_project_get_export_settings(c(), &settings), test.kept);
        if (test.kept) {
            EXPECT_FALSE(settings.mp3);
            EXPECT_EQ(settings.sample_rate, 48000u);
            EXPECT_EQ(settings.channel_count, 2);
            EXPECT_EQ(settings.loudness_target, -16);
            EXPECT_TRUE(settings.json_chapters);
        }
        ASSERT_TRUE(dovren_controller_save_project_to(c(), saved.c_str()));
        // Settings that were dropped on load are also absent from the next save.
        EXPECT_EQ(nlohmann::json::parse(read_text(saved))["project"].contains("export"), test.kept);
    }
    // Set as exported; choices no export offers are refused.
    const DovrenExportSettings mp3{true, 44100, 1, -19, false};
    EXPECT_TRUE(dovren_controller_set_export_settings(c(), &mp3));
    const DovrenExportSettings odd{true, 44100, 3, -19, false};
    EXPECT_FALSE(dovren_controller_set_export_settings(c(), &odd));
    DovrenExportSettings read{};
    ASSERT_TRUE(dovren_project_get_export_settings(c(), &read));
    EXPECT_EQ(read.loudness_target, -19);
    EXPECT_EQ(read.channel_count, 1);
}

// A take's dropouts: none in older files, kept as stored, refused when nonsense.
TEST_F(ProjectFileTest, ATakesDropoutsAreKeptWithIt) {
    const std::string base = base_document();
    struct Case {
        const char* stored;  // null: no dropouts key
        std::uint32_t count;
        double lost;
        bool opens;
    };
    // A negative count, negative lost seconds, a count above the 32-bit range and a missing
    // lost_seconds each refuse the file outright.
    const Case cases[] = {
        {nullptr, 0, 0.0, true},
        {"{\"count\": 3, \"lost_seconds\": 0.0174}", 3, 0.0174, true},
        {"{\"count\": -1, \"lost_seconds\": 0.1}", 0, 0.0, false},
        {"{\"count\": 2, \"lost_seconds\": -4}", 0, 0.0, false},
        {"{\"count\": 5000000000, \"lost_seconds\": 1}", 0, 0.0, false},
        {"{\"count\": 2}", 0, 0.0, false},
    };
    const std::string path = dir.file("dropouts.morvane");
    const std::string saved = dir.file("saved.morvane");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stored != nullptr ? test.stored : "absent");
        write_text(path, test.stored == nullptr
                             ? base
                             : replace(base, "\"fade_out_duration\": 0.5",
                                       std::string("\"fade_out_duration\": 0.5, \"dropouts\": ") +
                                           test.stored));
        testing::internal::CaptureStdout();
        const uint64_t state = load(path);
        // Output is captured only to keep the log quiet; it is not checked here.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(state == 0u, test.opens);
        if (!test.opens)
            continue;
        // lost starts at -1, so a getter that never wrote it fails the check.
        double lost = -1.0;
        EXPECT_EQ(
            dovren_clip_get_dropouts(c(), dovren_controller_get_clip_id_at_index(c(), 1, 0), &lost),
            test.count);
        EXPECT_EQ(lost, test.lost);
        ASSERT_TRUE(dovren_controller_save_project_to(c(), saved.c_str()));
        const nlohmann::json clip = nlohmann::json::parse(read_text(saved))["clips"]["2"];
        // The dropouts key is written only when the count is nonzero.
        EXPECT_EQ(clip.contains("dropouts"), test.count > 0);
    }
}

// A track's input channels: inputs 1 and 2 in files older than the field, kept as
// stored however many inputs the device has, and set back (with a word in the log)
// when they name no channel a device could have.
TEST_F(ProjectFileTest, InputChannelsAreLoadedKeptAndRepaired) {
    const std::string base = base_document();
    const std::string stored = "\"input_channels\": [\n        0\n      ]";
    ASSERT_NE(base.find(stored), std::string::npos);
    struct Case {
        const char* text;  // null: no input_channels key
        std::vector<std::uint16_t> loaded;
        bool logged;
    };
    // Absent means inputs 0 and 1. One or two distinct channels are kept as stored, even 900. A
    // repeated channel, none, three channels or a value above 16 bits reset to 0 and 1 with a
    // warning.
    const Case cases[] = {
        {nullptr, {0, 1}, false},    {"[3]", {3}, false},       {"[5, 4]", {5, 4}, false},
        {"[900]", {900}, false},     {"[2, 2]", {0, 1}, true},  {"[]", {0, 1}, true},
        {"[1, 2, 3]", {0, 1}, true}, {"[70000]", {0, 1}, true},
    };
    const std::string path = dir.file("inputs.morvane");
    const std::string saved = dir.file("saved.morvane");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text != nullptr ? test.text : "absent");
        write_text(path,
                   test.text == nullptr
                       ? replace(base, stored + ",", "")
                       : replace(base, stored, std::string("\"input_channels\": ") + test.text));
        testing::internal::CaptureStdout();
        ASSERT_EQ(load(path), 0u);
        const std::string log = testing::internal::GetCapturedStdout();
        // Room for two channels, the most a track takes; 99 marks entries the getter leaves
        // unwritten.
        std::uint16_t channels[2] = {99, 99};
        const uint64_t count = dovren_track_get_input_channels(c(), 1, channels);
        EXPECT_EQ(std::vector<std::uint16_t>(channels, channels + count), test.loaded);
        EXPECT_EQ(log.find("[WARN] project loaded with 1 track whose input channels") !=
                      std::string::npos,
                  test.logged)
            << log;
        ASSERT_TRUE(dovren_controller_save_project_to(c(), saved.c_str()));
        EXPECT_EQ(nlohmann::json::parse(read_text(saved))["tracks"]["1"]["input_channels"],
                  nlohmann::json(test.loaded));
    }
    // Values that are not a list of non-negative integers refuse the file instead of being
    // repaired.
    for (const char* corrupt : {"\"1\"", "[-1]", "[0.5]", "{}"}) {
        write_text(path, replace(base, stored, std::string("\"input_channels\": ") + corrupt));
        EXPECT_EQ(load(path), 1001u) << corrupt;
    }
}

// A new track takes the lowest input no other track uses, as mono; choosing a
// track's input is one undo step and only takes one or two distinct channels.
TEST_F(ProjectFileTest, NewTracksTakeTheLowestFreeInput) {
    // With four inputs, the second track takes 1 and is then set to 1 and 2, so the third takes 3;
    // the fourth finds all four taken and falls back to 0.
    dovren_controller_set_input_channel_count(c(), 4);
    const auto inputs = [&](std::uint64_t index) {
        std::uint16_t channels[2] = {};
        const uint64_t count = dovren_track_get_input_channels(
            c(), dovren_controller_get_track_id_at_index(c(), index), channels);
        return std::vector<std::uint16_t>(channels, channels + count);
    };
    using V = std::vector<std::uint16_t>;
    EXPECT_EQ(inputs(0), V{0});  // a new project's track
    dovren_controller_add_track(c(), 1);
    EXPECT_EQ(inputs(1), V{1});
    const std::uint64_t second = dovren_controller_get_track_id_at_index(c(), 1);
    const std::uint16_t pair[] = {1, 2};
    ASSERT_TRUE(dovren_track_set_input_channels(c(), second, pair, 2));
    dovren_controller_add_track(c(), 2);
    EXPECT_EQ(inputs(2), V{3});
    dovren_controller_add_track(c(), 3);
    EXPECT_EQ(inputs(3), V{0});  // all four taken: the first
    // Three undos take back the two added tracks and the input change, in reverse order, leaving
    // the second track on input 1.
    dovren_controller_undo(c());
    dovren_controller_undo(c());
    dovren_controller_undo(c());
    EXPECT_EQ(inputs(1), V{1});

    const std::uint16_t twice[] = {2, 2};
    const std::uint16_t beyond[] = {1024};
    // A repeated channel, channel 1024, a count of 3 and an unknown track id are each refused, and
    // none of them changes the track's input.
    EXPECT_FALSE(dovren_track_set_input_channels(c(), second, twice, 2));
    EXPECT_FALSE(dovren_track_set_input_channels(c(), second, beyond, 1));
    EXPECT_FALSE(dovren_track_set_input_channels(c(), second, pair, 3));
    EXPECT_FALSE(dovren_track_set_input_channels(c(), 999, pair, 1));
    EXPECT_EQ(inputs(1), V{1});
}

// Change is judged by what a save would write: an empty path stands for a new project, and a
// missing file or an unusable path always counts as changed.
TEST_F(ProjectFileTest, ChangeDetectionComparesWhatIsSaved) {
    EXPECT_FALSE(dovren_controller_has_project_changed(c(), ""));
    const std::string path = dir.file("deep/er/show.morvane");  // folders are created
    dovren_controller_add_clip(c(), 1, "/a.wav", 9, 0, 9, 0, 9);
    EXPECT_TRUE(dovren_controller_has_project_changed(c(), ""));
    ASSERT_TRUE(dovren_controller_save_project_to(c(), path.c_str()));
    EXPECT_FALSE(dovren_controller_has_project_changed(c(), path.c_str()));

    // Selection and the sample rate are not saved; the playhead and zoom are.
    dovren_controller_select_clip(c(), dovren_controller_get_clip_id_at_index(c(), 1, 0));
    dovren_controller_set_samples_per_second(c(), 44100);
    EXPECT_FALSE(dovren_controller_has_project_changed(c(), path.c_str()));
    dovren_controller_set_playhead_position_in_seconds(c(), 3.5);
    EXPECT_TRUE(dovren_controller_has_project_changed(c(), path.c_str()));
    dovren_controller_set_playhead_position_in_seconds(c(), 0);
    dovren_controller_set_pixels_per_second(c(), 48);
    EXPECT_TRUE(dovren_controller_has_project_changed(c(), path.c_str()));

    EXPECT_TRUE(dovren_controller_has_project_changed(c(), dir.file("none.morvane").c_str()));
    EXPECT_TRUE(dovren_controller_has_project_changed(c(), "\xC3"));
    // Saving refuses a bare file name, a path that ends inside a UTF-8 sequence, and a folder.
    EXPECT_FALSE(dovren_controller_save_project_to(c(), "no-parent.morvane"));
    EXPECT_FALSE(dovren_controller_save_project_to(c(), "\xC3"));
    EXPECT_FALSE(dovren_controller_save_project_to(c(), dir.path().string().c_str()));
}

// Every saved edit moves the change count forward, undo included; reads and unsaved settings leave
// it where it was.
TEST_F(ProjectFileTest, ChangeCountAndSnapshots) {
    const uint64_t start = dovren_controller_get_change_count(c());
    dovren_controller_get_number_of_tracks(c());           // reading changes nothing
    dovren_controller_set_samples_per_second(c(), 48000);  // nor does what is not saved
    EXPECT_EQ(dovren_controller_get_change_count(c()), start);
    dovren_controller_add_clip(c(), 1, "/a.wav", 9, 0, 9, 0, 9);
    const uint64_t after_edit = dovren_controller_get_change_count(c());
    EXPECT_GT(after_edit, start);
    dovren_controller_undo(c());
    EXPECT_GT(dovren_controller_get_change_count(c()), after_edit);
    dovren_controller_redo(c());

    // A snapshot saves what the controller would have saved at that moment, however
    // the project changes afterwards.
    DovrenProjectSnapshot* snapshot = dovren_controller_snapshot_project(c());
    ASSERT_NE(snapshot, nullptr);
    const std::string direct = dir.file("direct.morvane");
    const std::string later = dir.file("later.morvane");
    ASSERT_TRUE(dovren_controller_save_project_to(c(), direct.c_str()));
    dovren_controller_add_track(c(), 1);
    // The snapshot was taken before the track was added, so it still writes the earlier project,
    // byte for byte the same as the direct save.
    ASSERT_TRUE(dovren_project_snapshot_save_to(snapshot, later.c_str()));
    EXPECT_FALSE(dovren_project_snapshot_save_to(snapshot, "no-parent.morvane"));
    // A null snapshot and a path with no usable parent both give false.
    EXPECT_FALSE(dovren_project_snapshot_save_to(nullptr, later.c_str()));
    dovren_project_snapshot_release(snapshot);
    EXPECT_EQ(read_text(later), read_text(direct));
}

// Saving through a symbolic link writes to its target, leaves the link in place and keeps the
// target's 0640 mode.
TEST_F(ProjectFileTest, SaveKeepsPermissionsAndLinks) {
    const std::string real = dir.file("real.morvane");
    const std::string link = dir.file("link.morvane");
    ASSERT_TRUE(dovren_controller_save_project_to(c(), real.c_str()));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink("real.morvane", link);
    dovren_controller_add_track(c(), 1);
    ASSERT_TRUE(dovren_controller_save_project_to(c(), link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Track 2 in the target file shows that the save went through the link.
    EXPECT_NE(read_text(real).find("\"2\": {"), std::string::npos);
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// Two hundred clips make the new document much larger than the saved one; a child process then
// saves with a file size limit of the old size plus 100 bytes.
TEST_F(ProjectFileTest, FailedSaveLeavesThePreviousFileIntact) {
    const std::string path = dir.file("show.morvane");
    ASSERT_TRUE(dovren_controller_save_project_to(c(), path.c_str()));
    const std::string before = read_text(path);
    for (int i = 0; i < 200; ++i) {
        dovren_controller_add_clip(c(), 1, "/a-long-path-to-grow-the-document.wav", 9, 0, 9, i,
                                   i + 1);
    }
    // The disk fills up half-way: the file size limit stops the write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(before.size() + 100),
                     static_cast<rlim_t>(before.size() + 100)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code, 0 meaning the save returned false; it works on
        // its own forked copy of the controller.
        const bool saved = dovren_controller_save_project_to(c(), path.c_str());
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    // The earlier file is unchanged and is the only entry in the folder, so no partial temporary
    // file remains.
    EXPECT_EQ(read_text(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace dovren
