// SPDX-License-Identifier: GPL-3.0-or-later
// Lifecycle, update polling, the audio-device side and the transport.
#include <cstring>
#include <new>

#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "morvane/log_line.h"

using tolvik::EngineUpdate;
using tolvik::capi::CStringAllocation;
using tolvik::capi::guarded;
using tolvik::capi::guarded_void;
using tolvik::capi::owned_c_string;

namespace {

// Handed out through tolvik_get_version.
constexpr const char* kVersion = "0.2.0";

// Fills only the union members that belong to the update's type.
// tolvik_audio_engine_update_release frees strings by the same type, so a type that gains a string
// field must be added to both switches.
TolvikAudioEngineUpdate* copy_record(const EngineUpdate& update) {
    auto* record = new TolvikAudioEngineUpdate;
    // Zeroing first leaves every field that this type does not use at 0 or null.
    std::memset(record, 0, sizeof *record);
    // Stored as a plain integer for C; the release function casts it back to the enum to choose
    // which strings to free.
    record->type = static_cast<std::uint32_t>(update.type);
    switch (update.type) {
        case EngineUpdate::Type::PlaybackStateChanged:
            record->first.boolean = update.flag;
            break;
        case EngineUpdate::Type::RecordingStateChanged:
            record->first.boolean = update.flag;
            record->second.string = owned_c_string(update.second_text);
            break;
        case EngineUpdate::Type::AudioBufferCreated:
            record->first.string = owned_c_string(update.first_text);
            record->second.number = update.second_number;
            break;
        case EngineUpdate::Type::AudioBufferUpdated:
        case EngineUpdate::Type::ImportFinished:
            record->first.string = owned_c_string(update.first_text);
            break;
        case EngineUpdate::Type::ImportFailed:
        case EngineUpdate::Type::ExportFinished:
            record->first.string = owned_c_string(update.first_text);
            record->second.string = owned_c_string(update.second_text);
            break;
        case EngineUpdate::Type::ExportProgress:
        case EngineUpdate::Type::ExportLoudnessMeasured:
        case EngineUpdate::Type::ExportLoudnessWritten:
            record->first.number = update.first_number;
            record->second.number = update.second_number;
            break;
        case EngineUpdate::Type::PluginDropped:
            record->first.handle = update.handle;
            break;
        case EngineUpdate::Type::RecordingFramesLost:
            record->first.number = update.first_number;
            record->second.string = owned_c_string(update.second_text);
            break;
        case EngineUpdate::Type::MasterCacheUpdated:
        case EngineUpdate::Type::ExportStarted:
            break;
    }
    return record;
}

}  // namespace

extern "C" {

// The inner catch logs a message specific to engine start-up and returns null. Exceptions of other
// kinds still reach guarded.
TolvikAudioEngine* tolvik_audio_engine_create(void) {
    return guarded<TolvikAudioEngine*>("tolvik_audio_engine_create", nullptr, [] {
        try {
            return new TolvikAudioEngine;
        } catch (const std::exception& error) {
            morvane::log_line("[ERROR] failed to initialize audio engine: ", error.what());
            // The cast gives both return statements the same type, which the lambda's deduced
            // return type needs.
            return static_cast<TolvikAudioEngine*>(nullptr);
        }
    });
}

// Deleting null does nothing; an exception from the engine's destructor is logged here and does
// not reach C.
void tolvik_audio_engine_release(TolvikAudioEngine* engine) {
    guarded_void("tolvik_audio_engine_release", [&] { delete engine; });
}

void tolvik_audio_engine_reset(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_reset", [&] { engine->engine.reset(); });
}

// A null engine still yields an empty list rather than null. Null comes only from an exception,
// such as a failed allocation. The list is freed with tolvik_audio_engine_updates_release.
TolvikAudioEngineUpdates* tolvik_audio_engine_update(TolvikAudioEngine* engine) {
    return guarded<TolvikAudioEngineUpdates*>("tolvik_audio_engine_update", nullptr, [&] {
        auto* list = new TolvikAudioEngineUpdates;
        if (engine != nullptr)
            list->updates = engine->engine.update();
        return list;
    });
}

size_t tolvik_audio_engine_updates_get_size(const TolvikAudioEngineUpdates* updates) {
    return updates != nullptr ? updates->updates.size() : 0;
}

// Each call builds a new record that the caller frees with tolvik_audio_engine_update_release; the
// list keeps its own update.
TolvikAudioEngineUpdate* tolvik_audio_engine_update_copy_at_index(
    const TolvikAudioEngineUpdates* updates, size_t index) {
    if (updates == nullptr || index >= updates->updates.size())
        return nullptr;
    return guarded<TolvikAudioEngineUpdate*>("tolvik_audio_engine_update_copy_at_index", nullptr,
                                             [&] { return copy_record(updates->updates[index]); });
}

// Frees exactly the strings that copy_record set for this type. The default branch covers types
// whose fields hold only numbers, booleans or handles.
void tolvik_audio_engine_update_release(TolvikAudioEngineUpdate* update) {
    if (update == nullptr)
        return;
    switch (static_cast<EngineUpdate::Type>(update->type)) {
        case EngineUpdate::Type::AudioBufferCreated:
        case EngineUpdate::Type::AudioBufferUpdated:
        case EngineUpdate::Type::ImportFinished:
            CStringAllocation::release(update->first.string);
            break;
        case EngineUpdate::Type::ImportFailed:
        case EngineUpdate::Type::ExportFinished:
            CStringAllocation::release(update->first.string);
            CStringAllocation::release(update->second.string);
            break;
        case EngineUpdate::Type::RecordingStateChanged:
        case EngineUpdate::Type::RecordingFramesLost:
            CStringAllocation::release(update->second.string);
            break;
        default:
            break;
    }
    delete update;
}

// Deleting null does nothing.
void tolvik_audio_engine_updates_release(TolvikAudioEngineUpdates* updates) {
    delete updates;
}

void tolvik_c_string_release(char* string) {
    CStringAllocation::release(string);
}

// The version is copied, so the caller frees it like any other returned string.
char* tolvik_get_version(void) {
    return guarded<char*>("tolvik_get_version", nullptr, [] { return owned_c_string(kVersion); });
}

// The process callback is paired with the latency callback the engine holds at this call, which
// tolvik_audio_engine_set_plugin_latency_callback sets.
void tolvik_audio_engine_prepare_audio_io(TolvikAudioEngine* engine, uint32_t buffer_size,
                                          uint32_t input_channel_count,
                                          uint32_t output_channel_count,
                                          TolvikPluginProcessCallback process_plugin,
                                          double sample_rate) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_prepare_audio_io", [&] {
        engine->engine.prepare_audio_io(
            buffer_size, input_channel_count, output_channel_count,
            tolvik::PluginCallbacks::from(process_plugin, engine->engine.plugin_latency_callback()),
            sample_rate);
    });
}

// No guarded wrapper here, so an exception from the setter is not caught at this layer.
void tolvik_audio_engine_set_plugin_latency_callback(TolvikAudioEngine* engine,
                                                     TolvikPluginLatencyCallback plugin_latency) {
    if (engine == nullptr)
        return;
    engine->engine.set_plugin_latency_callback(plugin_latency);
}

// Runs without the guarded wrapper. A null channel array becomes an empty span whatever its count,
// so outputs == nullptr with a count of 2 reaches the engine as zero output channels.
void tolvik_audio_engine_process_audio_io(TolvikAudioEngine* engine, const float* const* inputs,
                                          size_t input_channel_count, float* const* outputs,
                                          size_t output_channel_count, size_t frame_count) {
    if (engine == nullptr)
        return;
    const std::span<const float* const> in =
        inputs != nullptr ? std::span<const float* const>(inputs, input_channel_count)
                          : std::span<const float* const>{};
    const std::span<float* const> out = outputs != nullptr
                                            ? std::span<float* const>(outputs, output_channel_count)
                                            : std::span<float* const>{};
    engine->engine.process_audio_io(in, out, frame_count);
}

void tolvik_audio_engine_stop_audio_io(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_stop_audio_io", [&] { engine->engine.stop_audio_io(); });
}

void tolvik_audio_engine_start_playback(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_start_playback", [&] { engine->engine.start_playback(); });
}

void tolvik_audio_engine_stop_playback(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_stop_playback", [&] { engine->engine.stop_playback(); });
}

bool tolvik_audio_engine_is_playing(const TolvikAudioEngine* engine) {
    return engine != nullptr && engine->engine.is_playing();
}

bool tolvik_audio_engine_is_recording(const TolvikAudioEngine* engine) {
    return engine != nullptr && engine->engine.is_recording();
}

double tolvik_audio_engine_get_playhead_position(const TolvikAudioEngine* engine) {
    return engine != nullptr ? engine->engine.playhead_position() : 0.0;
}

// A null engine ignores the call.
void tolvik_audio_engine_set_playhead_position(TolvikAudioEngine* engine, double seconds) {
    if (engine != nullptr)
        engine->engine.set_playhead_position(seconds);
}

uint32_t tolvik_audio_engine_get_sample_rate(const TolvikAudioEngine* engine) {
    return engine != nullptr ? engine->engine.sample_rate() : 0;
}

uint32_t tolvik_audio_engine_get_buffer_size(const TolvikAudioEngine* engine) {
    return engine != nullptr ? engine->engine.buffer_size() : 0;
}

}  // extern "C"
