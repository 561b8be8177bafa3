// SPDX-License-Identifier: GPL-3.0-or-later
// Recording, import, export and chapters.
#include <string>
#include <vector>

#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "export/json_chapters.h"

using tolvik::capi::guarded;
using tolvik::capi::guarded_void;

namespace {
// Below this the loudness meter's gate treats a programme as silence.
constexpr double kLowestLoudnessTarget = -70.0;
}  // namespace

extern "C" {

bool tolvik_audio_engine_start_recording(TolvikAudioEngine* engine, size_t channel_index,
                                         const char* file_path) {
    // Each entry point here returns at once on a null engine, before any engine call.
    if (engine == nullptr)
        return false;
    // A path that utf8_view cannot read makes the call answer false without starting a recording.
    const auto path = tolvik::capi::utf8_view(file_path);
    if (!path)
        return false;
    return guarded<bool>("tolvik_audio_engine_start_recording", false,
                         [&] { return engine->engine.start_recording(channel_index, *path); });
}

bool tolvik_audio_engine_start_recordings(TolvikAudioEngine* engine,
                                          const TolvikRecordingTake* takes, size_t count) {
    // An empty or null list of takes is refused.
    if (engine == nullptr || takes == nullptr || count == 0)
        return false;
    std::vector<tolvik::RecordingTake> wanted;
    for (size_t i = 0; i < count; ++i) {
        const TolvikRecordingTake& take = takes[i];
        const auto path = tolvik::capi::utf8_view(take.file_path);
        // Every take must have a readable path and one or two inputs. One bad take refuses the
        // whole batch before any recording starts.
        if (!path || take.input_count < 1 || take.input_count > 2)
            return false;
        // The path and the input indices are copied, so the caller's take array need not outlive
        // the call.
        wanted.push_back(tolvik::RecordingTake{
            take.channel_index, std::string(*path),
            std::vector<std::uint16_t>(take.inputs, take.inputs + take.input_count)});
    }
    return guarded<bool>("tolvik_audio_engine_start_recordings", false,
                         [&] { return engine->engine.start_recording(wanted); });
}

void tolvik_audio_engine_stop_recording(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_stop_recording", [&] { engine->engine.stop_recording(); });
}

void tolvik_audio_engine_create_buffer_from_file(TolvikAudioEngine* engine, const char* file_path) {
    if (engine == nullptr)
        return;
    // An unreadable path makes the call return quietly. No failure is reported to the caller.
    const auto path = tolvik::capi::utf8_view(file_path);
    if (!path)
        return;
    guarded_void("tolvik_audio_engine_create_buffer_from_file",
                 [&] { engine->engine.create_buffer_from_file(*path); });
}

void tolvik_audio_engine_export_to_file(TolvikAudioEngine* engine, const char* output_path,
                                        bool is_mp3, uint16_t channel_count, uint32_t sample_rate,
                                        uint32_t block_size, const TolvikChapterSequence* chapters,
                                        const TolvikPluginSubstitutionMap* substitutions) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_export_to_file", [&] {
        // Chapters and substitutions are optional. A null handle is passed on as a null pointer.
        engine->engine.export_to_file(tolvik::capi::utf8_or_empty(output_path), is_mp3,
                                      channel_count, sample_rate, block_size,
                                      chapters != nullptr ? &chapters->chapters : nullptr,
                                      substitutions != nullptr ? &substitutions->map : nullptr);
    });
}

void tolvik_audio_engine_export_to_file_with_options(
    TolvikAudioEngine* engine, const char* output_path, bool is_mp3, uint16_t channel_count,
    uint32_t sample_rate, uint32_t block_size, const TolvikChapterSequence* chapters,
    const TolvikPluginSubstitutionMap* substitutions, const TolvikExportOptions* options) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_export_to_file_with_options", [&] {
        // When options is null, the default ExportOptions are used unchanged.
        tolvik::ExportOptions chosen;
        if (options != nullptr) {
            chosen.write_json_chapters = options->write_json_chapters;
            // The loudness target is checked only when normalisation is asked for. Otherwise it is
            // ignored.
            if (options->normalize_loudness) {
                const double target = options->target_loudness_lufs;
                // The range is written as a negated test so that NaN fails it too. For example,
                // -14 passes, while 3 or NaN is refused.
                if (!(target >= kLowestLoudnessTarget && target <= 0.0)) {
                    // A refused target is reported through the engine for this output path, and
                    // nothing is exported.
                    engine->engine.refuse_export(
                        tolvik::capi::utf8_or_empty(output_path),
                        "the loudness target must lie between -70 and 0 LUFS");
                    return;
                }
                chosen.loudness_target_lufs = target;
            }
        }
        engine->engine.export_to_file(
            tolvik::capi::utf8_or_empty(output_path), is_mp3, channel_count, sample_rate,
            block_size, chapters != nullptr ? &chapters->chapters : nullptr,
            substitutions != nullptr ? &substitutions->map : nullptr, chosen);
    });
}

void tolvik_audio_engine_cancel_export(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_cancel_export", [&] { engine->engine.cancel_export(); });
}

char* tolvik_copy_json_chapters_path(const char* output_path) {
    const auto path = tolvik::capi::utf8_view(output_path);
    if (!path)
        return nullptr;
    return guarded<char*>("tolvik_copy_json_chapters_path", nullptr, [&] {
        // The JSON chapters path is derived from the output path and returned as a new C string.
        return tolvik::capi::owned_c_string(tolvik::json_chapters_path(std::string(*path)));
    });
}

TolvikChapterSequence* tolvik_chapter_sequence_create(void) {
    return guarded<TolvikChapterSequence*>("tolvik_chapter_sequence_create", nullptr,
                                           [] { return new TolvikChapterSequence; });
}

void tolvik_chapter_sequence_add_chapter(TolvikChapterSequence* sequence, const char* title,
                                         double start_seconds) {
    if (sequence == nullptr)
        return;
    const auto text = tolvik::capi::utf8_view(title);
    if (!text)
        return;
    // A title that utf8_view cannot read means the chapter is not added.
    guarded_void("tolvik_chapter_sequence_add_chapter",
                 [&] { sequence->chapters.add_chapter(std::string(*text), start_seconds); });
}

void tolvik_chapter_sequence_release(TolvikChapterSequence* sequence) {
    // A sequence is freed with a plain delete, outside guarded.
    delete sequence;
}

TolvikPluginSubstitutionMap* tolvik_plugin_substitution_map_create(void) {
    return guarded<TolvikPluginSubstitutionMap*>("tolvik_plugin_substitution_map_create", nullptr,
                                                 [] { return new TolvikPluginSubstitutionMap; });
}

void tolvik_plugin_substitution_map_insert(TolvikPluginSubstitutionMap* map, void* live_handle,
                                           void* substitute_handle) {
    if (map == nullptr)
        return;
    guarded_void("tolvik_plugin_substitution_map_insert",
                 [&] { map->map.insert(live_handle, substitute_handle); });
}

void tolvik_plugin_substitution_map_release(TolvikPluginSubstitutionMap* map) {
    // Deleting a null map does nothing.
    delete map;
}

}  // extern "C"
