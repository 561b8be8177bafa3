/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine_sync.h"
#include "exporter.h"
#include "poly_file_splitter.h"

struct DovrenController;
struct TolvikAudioEngine;
struct TolvikAudioEngineUpdate;

namespace morvane::session {

class EffectHost;

// What the session has to tell whoever shows it, from the engine's updates.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // An audio file of the opened project can play.
    virtual void ProjectAudioLoaded(const std::string& /*path*/) {}
    // An audio file of the opened project cannot be read; the rest plays without it.
    virtual void ProjectAudioFailed(const std::string& /*path*/, const std::string& /*error*/) {}
    // Every audio file of the opened project was tried, and the engine plays what
    // loaded; `end` is where the last clip ends.
    virtual void ProjectAudioPlaced(double /*end*/) {}
    // An imported file becomes a clip on the track at `track_index`: just before
    // the model changes, and once it did.
    virtual void ImportWillPlace(int /*track_index*/) {}
    virtual void ImportPlaced(int /*track_index*/) {}
    // Files imported together become clips on new tracks: just before the model
    // changes, and once it did.
    virtual void TracksWillBeAdded() {}
    virtual void TracksAdded() {}
    // A poly file could not be split into a track per channel, and none of its
    // channels is placed; `message` says so for the user, with the reason.
    virtual void SplitFailed(const std::string& /*path*/, const std::string& /*message*/) {}
    // The file behind an imported clip was read to its end.
    virtual void ImportRead(std::uint64_t /*clip_id*/) {}
    virtual void ExportProgressed(double /*progress*/) {}
    virtual void ExportFinished(const ExportResult& /*result*/) {}
    // Every other update, as the engine sent it.
    virtual void EngineUpdated(const TolvikAudioEngineUpdate& /*update*/) {}
};

// Why a recording did not start.
enum class RecordRefusal { NoDevice, NoArmedTrack, NoFolder, DeviceRefused };

// What a take lost to the audio device: the deadlines it missed, and about how
// much input never arrived.
struct TakeDropouts {
    std::uint32_t count = 0;
    double lost_seconds = 0.0;
};
// "3 dropouts (about 0.02 s lost)".
std::string DropoutsText(const TakeDropouts& dropouts);

// How opening a project file went. A refused file leaves the open project as it was.
struct OpenResult {
    bool opened = false;
    std::uint64_t state = 0;  // the model's DOVREN_PROJECT_FILE_IO_* answer
    std::string error;        // the model's reason, when it gave one
};

// One project as the application works on it, without a window: the model, the
// engine that plays it and the effects the host made for it, kept in step. Files,
// transport, recording, history and export go through it; the user interface and
// the command-line render both sit on it. Main thread only, except where noted.
class Session {
public:
    Session(DovrenController& controller, TolvikAudioEngine& engine, EffectHost& effects);

    DovrenController& Controller() const { return controller_; }
    TolvikAudioEngine& Engine() const { return engine_; }
    EngineSync& Sync() { return sync_; }
    Exporter& Export() { return exporter_; }

    // ---- files
    // Reads `path`; when it is a project, replaces the open one with it: effects
    // made and mounted, gains and slots sent, its audio files set loading.
    // `before_change` runs just before the model changes.
    OpenResult Open(const std::string& path, const std::function<void()>& before_change = {});
    // Replaces the project as `change_model` does (a new project, a recovered
    // autosave), then brings the engine and the effects in step with it.
    void Reload(const std::function<void()>& change_model);
    // Stores the effects' changed states in the project, then writes it.
    bool Save(const std::string& path);
    // The effects' states that changed since they were last stored go into the
    // project (before it is written anywhere).
    void StoreEffectStates();
    bool HasUnsavedChanges(const std::string& path) const;
    // Some audio file of the opened project is not yet playing / not yet read to
    // its end.
    // An audio file of the project that could not be read, tried again (it is back
    // where it was).
    void ReloadProjectAudio(const std::string& path);
    std::size_t AwaitedAudioCount() const { return awaiting_.size(); }
    // Whether a file, the project's or an import, is still being read (or split).
    bool ReadingAudio() const { return !reading_.empty() || splitter_.Running(); }

    // ---- import
    // A poly file (a field recorder's WAV of more than two channels, see
    // PolyChannelCount) is first split into a mono file per channel in
    // `split_folder`, off the main thread; its channels then import as files
    // imported together would, onto tracks named "<file> ch N". A split that fails
    // comes back as SplitFailed.
    //
    // Reads `path` and places it as a new clip on the track at `track_index` from
    // `start` seconds once its length is known; refused while recording. A file
    // that cannot be read comes back as the engine's IMPORT_FAILED update. A poly
    // file goes onto new tracks instead.
    bool Import(const std::string& path, int track_index, double start,
                const std::string& split_folder = {});
    // Reads several files and places each on a new track of its own after the last,
    // all from `start`, in one undo step, once every one's length is known (a file
    // that cannot be read is left out and comes back as IMPORT_FAILED). The tracks
    // are named after the files. Refused while recording or without files.
    bool ImportOntoNewTracks(const std::vector<std::string>& paths, double start,
                             const std::string& split_folder = {});

    // ---- the engine's updates
    // Takes the engine's updates and acts on those that are the session's own
    // business (the project's audio files, exports, dropped effects); tells
    // `listener` what came of them and hands it every other update.
    void Poll(SessionListener& listener);
    void Handle(const TolvikAudioEngineUpdate& update, SessionListener& listener);

    // ---- transport and recording
    void Play();
    void Stop();
    bool Playing() const;
    bool Recording() const;
    // Moves the playhead; answers where the model put it (never before the start).
    double MovePlayhead(double seconds);
    // Starts a take on every armed track, each from its own inputs, into `path`
    // with the track's position added (empty: no folder for them); `before_change`
    // runs once the device records, just before the model gets the takes' clips.
    std::optional<RecordRefusal> StartRecording(const std::string& path,
                                                const std::function<void()>& before_change = {});
    void StopRecording();
    // The device missed its deadline `count` times (an xrun), about `frames`
    // frames of input lost: any thread, the audio thread too (no lock, no
    // allocation). A take keeps what it lost.
    void NoteDropouts(int count, int frames) {
        dropouts_.fetch_add(count, std::memory_order_relaxed);
        droppedFrames_.fetch_add(frames, std::memory_order_relaxed);
    }
    // What the last recording lost, once it stopped.
    const TakeDropouts& LastTakeDropouts() const { return lastTakeDropouts_; }
    // The device opens and closes on its own threads' terms: any thread.
    void SetDeviceOpen(bool open) { deviceOpen_.store(open); }
    bool DeviceOpen() const { return deviceOpen_.load(); }
    // The open device's latencies in samples (input, output); any thread.
    void SetDeviceLatencies(int input, int output) {
        inputLatency_.store(input);
        outputLatency_.store(output);
    }
    int DeviceInputLatency() const { return inputLatency_.load(); }
    int DeviceOutputLatency() const { return outputLatency_.load(); }

    // ---- history and mixing
    // Nothing while recording: the take is not an edit yet.
    bool Undo();
    bool Redo();
    void SetMasterGain(double gain);
    // Every effect leaves the engine and the host (before the process ends).
    void UnloadAllEffects();

private:
    void MountProjectEffects();
    void LoadProjectAudio();
    void AudioTried(const std::string& path, SessionListener& listener);
    bool StepHistory(void (*step)(DovrenController*));

    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    EffectHost& effects_;
    EngineSync sync_;
    Exporter exporter_;
    // The opened project's audio files not yet playing, and not yet read through.
    std::unordered_set<std::string> awaiting_;
    std::unordered_set<std::string> reading_;
    // Files being imported: where each goes (the same file may be on its way twice).
    struct ImportTarget {
        int track_index;
        double start;
    };
    std::unordered_multimap<std::string, ImportTarget> imports_;
    // Files imported together, placed at once when each one's length is known or
    // it failed: the files in order, their tracks' names, the lengths known so far
    // (negative: failed) and, for a poly file still being split, the split (its
    // channels then take its place).
    struct ImportBatch {
        std::vector<std::string> paths;
        std::vector<std::string> names;
        std::vector<std::optional<double>> lengths;
        std::vector<std::uint64_t> splits;  // 0: no split
        double start = 0.0;
    };
    std::vector<ImportBatch> batches_;
    PolyFileSplitter splitter_;
    // Asks the engine for a file; ReadingAudio holds until it is whole or failed.
    void StartReading(const std::string& path);
    // Notes what the engine said of a file of a batch; true when it was one.
    bool HeardForBatch(const std::string& path, double length, SessionListener& listener);
    void PlaceBatch(const ImportBatch& batch, SessionListener& listener);
    // Puts a poly file's channels in its place in its batch, or leaves it out.
    void SplitEnded(const SplitFile& split, SessionListener& listener);
    // Places the batch at `at` when nothing of it is awaited any more.
    void PlaceBatchIfComplete(std::vector<ImportBatch>::iterator at, SessionListener& listener);
    // Clips placed from files still being read, by file.
    std::unordered_multimap<std::string, std::uint64_t> placed_;
    std::atomic<bool> deviceOpen_{false};
    std::atomic<std::uint32_t> dropouts_{0};
    std::atomic<std::uint64_t> droppedFrames_{0};
    TakeDropouts lastTakeDropouts_;
    std::atomic<int> inputLatency_{0};
    std::atomic<int> outputLatency_{0};
};

}  // namespace morvane::session
