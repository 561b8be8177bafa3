// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.h"

extern "C" int tolvik_c_header_smoke(void);

namespace tolvik {
namespace {

TEST(CBoundary, HeaderWorksFromC) {
    EXPECT_EQ(tolvik_c_header_smoke(), 0);
}

TEST(CBoundary, ALostFramesRecordOwnsItsPath) {
    TolvikAudioEngineUpdates list;
    list.updates.push_back(EngineUpdate::recording_frames_lost(1.5, "/rec/take.wav"));
    // The copy owns its own path string, which stays valid until update_release frees it.
    // first.number carries the 1.5 given to recording_frames_lost.
    TolvikAudioEngineUpdate* record = tolvik_audio_engine_update_copy_at_index(&list, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, static_cast<std::uint32_t>(TOLVIK_UPDATE_RECORDING_FRAMES_LOST));
    EXPECT_EQ(record->first.number, 1.5);
    EXPECT_STREQ(record->second.string, "/rec/take.wav");
    tolvik_audio_engine_update_release(
        record);  // frees the path (checked under the address sanitizer)
}

// Every call accepts a null engine. Queries return neutral defaults: zero for counts, rates, sizes
// and levels, 1 for gains and false for state. Commands do nothing.
TEST(CBoundary, NullHandlesGiveNeutralResults) {
    TolvikAudioEngine* none = nullptr;
    tolvik_audio_engine_release(none);
    tolvik_audio_engine_reset(none);
    // Even on a null engine the update list reports size 0 and can be released like any other.
    TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(none);
    EXPECT_EQ(tolvik_audio_engine_updates_get_size(updates), 0u);
    EXPECT_EQ(tolvik_audio_engine_update_copy_at_index(updates, 0), nullptr);  // beyond the size
    tolvik_audio_engine_updates_release(updates);
    EXPECT_EQ(tolvik_audio_engine_updates_get_size(nullptr), 0u);
    tolvik_audio_engine_update_release(nullptr);
    tolvik_audio_engine_updates_release(nullptr);
    tolvik_c_string_release(nullptr);

    tolvik_audio_engine_prepare_audio_io(none, 256, 2, 2, nullptr, 48000.0);
    tolvik_audio_engine_process_audio_io(none, nullptr, 0, nullptr, 0, 256);
    tolvik_audio_engine_stop_audio_io(none);
    tolvik_audio_engine_start_playback(none);
    tolvik_audio_engine_stop_playback(none);
    EXPECT_FALSE(tolvik_audio_engine_is_playing(none));
    EXPECT_FALSE(tolvik_audio_engine_is_recording(none));
    EXPECT_EQ(tolvik_audio_engine_get_playhead_position(none), 0.0);
    tolvik_audio_engine_set_playhead_position(none, 3.0);
    EXPECT_EQ(tolvik_audio_engine_get_sample_rate(none), 0u);
    EXPECT_EQ(tolvik_audio_engine_get_buffer_size(none), 0u);

    // A null engine still gets back a real, empty array, which has to be released as usual. Only a
    // null array gives zeros from the getters.
    TolvikDecimatedSampleArray* array =
        tolvik_audio_engine_copy_decimated_samples(none, "a", 0, 1, 10);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(tolvik_decimated_sample_array_get_length(array), 0u);
    tolvik_decimated_sample_array_release(array);
    EXPECT_EQ(tolvik_decimated_sample_array_get_length(nullptr), 0u);
    EXPECT_EQ(tolvik_decimated_sample_array_get_at_index(nullptr, 3).max, 0.0f);

    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(1);
    // Adding a clip fails when either the engine or the sequence is null.
    EXPECT_FALSE(tolvik_playback_sequence_add_clip(sequence, 0, "a", none, 0, 0, 1, 0, 0));
    EXPECT_FALSE(tolvik_playback_sequence_add_clip(nullptr, 0, "a", none, 0, 0, 1, 0, 0));
    tolvik_audio_engine_take_and_reset_playback_sequence(none, sequence);  // released, not leaked
    tolvik_audio_engine_take_and_reset_playback_sequence(none, nullptr);

    EXPECT_EQ(tolvik_audio_engine_get_input_channel_count(none), 0u);
    EXPECT_EQ(tolvik_audio_engine_get_output_channel_count_at_index(none, 0), 0u);
    EXPECT_EQ(tolvik_audio_engine_get_master_output_channel_count(none), 0u);
    EXPECT_EQ(tolvik_audio_engine_get_input_peak_level(none).left, 0.0f);
    EXPECT_EQ(tolvik_audio_engine_get_master_output_average_level(none).right, 0.0f);
    EXPECT_EQ(tolvik_audio_engine_get_input_gain(none), 1.0f);
    EXPECT_EQ(tolvik_audio_engine_get_output_gain_at_index(none, 2), 1.0f);
    EXPECT_EQ(tolvik_audio_engine_get_master_output_gain(none), 1.0f);
    tolvik_audio_engine_set_input_gain(none, 0.5f);
    tolvik_audio_engine_set_output_gain_at_index(none, 0, 0.5f);
    tolvik_audio_engine_set_master_output_gain(none, 0.5f);

    EXPECT_FALSE(tolvik_audio_engine_start_recording(none, 0, "/tmp/r.wav"));
    tolvik_audio_engine_stop_recording(none);
    tolvik_audio_engine_create_buffer_from_file(none, "/tmp/a.wav");
    tolvik_audio_engine_export_to_file(none, "/tmp/o.wav", false, 2, 48000, 256, nullptr, nullptr);
    const TolvikExportOptions options{true, -16.0, true};
    tolvik_audio_engine_export_to_file_with_options(none, "/tmp/o.wav", false, 2, 48000, 256,
                                                    nullptr, nullptr, &options);
    tolvik_audio_engine_cancel_export(none);
    tolvik_chapter_sequence_add_chapter(nullptr, "x", 1.0);
    tolvik_chapter_sequence_release(nullptr);
    tolvik_plugin_substitution_map_insert(nullptr, nullptr, nullptr);
    tolvik_plugin_substitution_map_release(nullptr);

    int handle = 0;
    // The handle pointer is passed straight through. Nothing is mounted because the engine is
    // null.
    tolvik_audio_engine_mount_plugin_at_slot(none, 0, 0, &handle);
    tolvik_audio_engine_bypass_plugin_at_slot(none, 0, 0, true);
    tolvik_audio_engine_unmount_plugin_at_slot(none, 0, 0);
    tolvik_audio_engine_unmount_all_plugins(none);
    tolvik_audio_engine_update_plugin_slot_layout(none, nullptr, 68);
}

TEST(CBoundary, OutOfRangeIndexesGiveDefaults) {
    auto engine = test::make_engine();
    // One input and two outputs are prepared. Output indexes 0 to 15 all report two channels and
    // 16 reports none, so output queries answer only for indexes below 16.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 1, 2, nullptr, 48000.0);
    EXPECT_EQ(tolvik_audio_engine_get_input_channel_count(engine.get()), 1u);
    EXPECT_EQ(tolvik_audio_engine_get_output_channel_count_at_index(engine.get(), 15), 2u);
    EXPECT_EQ(tolvik_audio_engine_get_output_channel_count_at_index(engine.get(), 16), 0u);
    EXPECT_EQ(tolvik_audio_engine_get_output_peak_level_at_index(engine.get(), 16).left, 0.0f);
    // A valid output that is silent reports -60 as its peak, while an index that is out of range
    // reports 0.
    EXPECT_EQ(tolvik_audio_engine_get_output_peak_level_at_index(engine.get(), 0).left, -60.0f);
    // A gain set at an index that is out of range is ignored. A gain read at one returns the
    // default of 1.
    tolvik_audio_engine_set_output_gain_at_index(engine.get(), std::numeric_limits<size_t>::max(),
                                                 0.0f);
    EXPECT_EQ(tolvik_audio_engine_get_output_gain_at_index(engine.get(), 99), 1.0f);
    // Slot and track indexes at the type's maximum are ignored by bypass and do not wrap around
    // into a valid slot.
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), std::numeric_limits<int64_t>::max(), 0,
                                              true);
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), 0, std::numeric_limits<size_t>::max(),
                                              true);

    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(2);
    // The sequence was created with two tracks, so track 2 is out of range and the clip is
    // refused.
    EXPECT_FALSE(tolvik_playback_sequence_add_clip(sequence, 2, "a", engine.get(), 0, 0, 1, 0, 0));
    tolvik_audio_engine_take_and_reset_playback_sequence(engine.get(), sequence);

    // Hostile summary requests end in an empty array, not a hang or a crash.
    for (const double pps : {std::numeric_limits<double>::infinity(), -1.0, std::nan(""), 0.0}) {
        // Zero, negative, infinite and NaN point rates all give an empty array, and each array
        // still has to be released.
        TolvikDecimatedSampleArray* array = tolvik_audio_engine_copy_decimated_samples(
            engine.get(), "cache:///master", 0.0, 10.0, pps);
        EXPECT_EQ(tolvik_decimated_sample_array_get_length(array), 0u) << pps;
        tolvik_decimated_sample_array_release(array);
    }
    // A process call with null channel arrays still renders without touching them.
    tolvik_audio_engine_process_audio_io(engine.get(), nullptr, 2, nullptr, 2, 256);
}

TEST(CBoundary, InvalidUtf8IdsAreTreatedAsEmpty) {
    auto engine = test::make_engine();
    // The buffer under the empty id holds 0.5 and the one under the valid UTF-8 id holds 0.25. Any
    // id that fails to decode therefore shows up as a 0.5 maximum.
    engine->engine.register_buffer(
        test::make_buffer(engine->engine.collector(), "", 48000, {std::vector<float>(64, 0.5f)}));
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "/m/b\xC3\xA9.wav",
                                                     48000, {std::vector<float>(64, 0.25f)}));

    struct Case {
        const char* id;
        float max;  // of the one summary point
    };
    const Case cases[] = {
        {"/m/b\xC3\xA9.wav", 0.25f},  // valid two-byte sequence
        {"/m/b\xE9.wav", 0.5f},       // a Latin-1 byte: read as the empty id
        {"\xC0\xAF", 0.5f},           // overlong
        {"\xED\xA0\x80", 0.5f},       // surrogate
        {"\xF4\x90\x80\x80", 0.5f},   // beyond U+10FFFF
        {"abc\xE2\x82", 0.5f},        // cut short
        {nullptr, 0.5f},
    };
    for (const Case& c : cases) {
        // 64 frames read at 750 points per second (48000 / 64) give exactly one summary point.
        TolvikDecimatedSampleArray* array = tolvik_audio_engine_copy_decimated_samples(
            engine.get(), c.id, 0.0, 64 / 48000.0, 48000.0 / 64);
        ASSERT_EQ(tolvik_decimated_sample_array_get_length(array), 1u);
        EXPECT_EQ(tolvik_decimated_sample_array_get_at_index(array, 0).max, c.max);
        tolvik_decimated_sample_array_release(array);
    }

    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(1);
    ::testing::internal::CaptureStdout();
    // A well-formed id with no registered buffer fails. The warning goes to stdout with the id's
    // quote escaped, as debug_string shows it.
    EXPECT_FALSE(tolvik_playback_sequence_add_clip(sequence, 0, "/missing\".wav", engine.get(), 0,
                                                   0, 1, 0, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[WARN] failed to add clip, source buffer not found for id "
              "AudioBufferId(\"/missing\\\".wav\")\n");
    // "\xFF" is not valid UTF-8, so it reads as the empty id. It then finds the buffer registered
    // under "", and the clip is added.
    EXPECT_TRUE(
        tolvik_playback_sequence_add_clip(sequence, 0, "\xFF", engine.get(), 0, 0, 1, 0, 0));
    tolvik_audio_engine_take_and_reset_playback_sequence(engine.get(), sequence);

    // An invalid UTF-8 path is refused before recording can start.
    EXPECT_FALSE(tolvik_audio_engine_start_recording(engine.get(), 0, "\xFF.wav"));
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    // A chapter whose name is not valid UTF-8 is dropped without any error. A valid name at 0.0 s
    // is kept.
    tolvik_chapter_sequence_add_chapter(chapters, "\xFF", 1.0);
    EXPECT_TRUE(chapters->chapters.chapters().empty());
    tolvik_chapter_sequence_add_chapter(chapters, "Intro", 0.0);
    EXPECT_EQ(chapters->chapters.chapters().size(), 1u);
    tolvik_chapter_sequence_release(chapters);
}

}  // namespace
}  // namespace tolvik
