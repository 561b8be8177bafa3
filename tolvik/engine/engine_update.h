/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>

namespace tolvik {

// A message from the engine to the control side, collected until the next update().
struct EngineUpdate {
    // Each type carries a fixed number on a 32-bit base.
    enum class Type : std::uint32_t {
        PlaybackStateChanged = 0,
        RecordingStateChanged = 1,
        AudioBufferCreated = 2,
        AudioBufferUpdated = 3,
        ImportFinished = 4,
        ImportFailed = 5,
        MasterCacheUpdated = 6,
        ExportStarted = 7,
        ExportProgress = 8,
        ExportFinished = 9,
        PluginDropped = 10,
        RecordingFramesLost = 11,
        ExportLoudnessMeasured = 12,
        ExportLoudnessWritten = 13,
    };

    // A fresh update is of type `MasterCacheUpdated` with every field empty or zero. Which of the
    // fields below carry meaning depends on the type.
    Type type = Type::MasterCacheUpdated;
    bool flag = false;
    std::string first_text;
    std::string second_text;
    double first_number = 0.0;
    double second_number = 0.0;
    void* handle = nullptr;

    // Only the type is set; every other field keeps its default.
    static EngineUpdate of(Type type) {
        EngineUpdate u;
        u.type = type;
        return u;
    }
    static EngineUpdate playback_state_changed(bool playing) {
        EngineUpdate u = of(Type::PlaybackStateChanged);
        u.flag = playing;
        return u;
    }
    // The path goes in `second_text`, leaving `first_text` empty.
    static EngineUpdate recording_state_changed(bool recording, std::string path) {
        EngineUpdate u = of(Type::RecordingStateChanged);
        u.flag = recording;
        u.second_text = std::move(path);
        return u;
    }
    // The length goes in `second_number`, while `first_number` stays zero.
    static EngineUpdate audio_buffer_created(std::string id, double seconds) {
        EngineUpdate u = of(Type::AudioBufferCreated);
        u.first_text = std::move(id);
        u.second_number = seconds;
        return u;
    }
    static EngineUpdate audio_buffer_updated(std::string id) {
        EngineUpdate u = of(Type::AudioBufferUpdated);
        u.first_text = std::move(id);
        return u;
    }
    static EngineUpdate import_finished(std::string id) {
        EngineUpdate u = of(Type::ImportFinished);
        u.first_text = std::move(id);
        return u;
    }
    // The path goes in `first_text` and the error in `second_text`.
    static EngineUpdate import_failed(std::string path, std::string error) {
        EngineUpdate u = of(Type::ImportFailed);
        u.first_text = std::move(path);
        u.second_text = std::move(error);
        return u;
    }
    // The length goes first and the position second.
    static EngineUpdate export_progress(double length, double position) {
        EngineUpdate u = of(Type::ExportProgress);
        u.first_number = length;
        u.second_number = position;
        return u;
    }
    // The caller picks the type, so one builder serves both loudness types. The LUFS value goes
    // first and the true-peak value second.
    static EngineUpdate export_loudness(Type type, double lufs, double dbtp) {
        EngineUpdate u = of(type);
        u.first_number = lufs;
        u.second_number = dbtp;
        return u;
    }
    // The path goes in `first_text` and the error in `second_text`, the same layout as
    // `import_failed`.
    static EngineUpdate export_finished(std::string path, std::string error) {
        EngineUpdate u = of(Type::ExportFinished);
        u.first_text = std::move(path);
        u.second_text = std::move(error);
        return u;
    }
    // The disk fell behind for longer than the recording queue holds: `seconds` of
    // the take at `path` were written as silence.
    static EngineUpdate recording_frames_lost(double seconds, std::string path) {
        // Unlike `audio_buffer_created`, the seconds go in `first_number`, and the path goes in
        // `second_text`.
        EngineUpdate u = of(Type::RecordingFramesLost);
        u.first_number = seconds;
        u.second_text = std::move(path);
        return u;
    }
    // This update carries no data beyond its type.
    static EngineUpdate master_cache_updated() { return of(Type::MasterCacheUpdated); }
    // The handle is only carried here; this struct neither frees nor dereferences it.
    static EngineUpdate plugin_dropped(void* handle) {
        EngineUpdate u = of(Type::PluginDropped);
        u.handle = handle;
        return u;
    }
};

}  // namespace tolvik
