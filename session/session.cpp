// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "c_text.h"
#include "clip_walk.h"
#include "dovren.h"
#include "effect_host.h"
#include "morvane/log_line.h"
#include "text_format.h"
#include "tolvik.h"

namespace morvane::session {

// Ties the project model held by the dovren controller to the audio engine and the effect host,
// covering opening, saving, importing, transport, recording and undo. Open reads a snapshot first;
// Reload then clears the engine, the effects and all pending reads, changes the model, mounts the
// project's effects again and asks the engine to read every buffer the project uses. Imports onto
// one track, and batches onto new tracks (with poly files split first by the splitter), are
// tracked in sets and maps keyed by file path, and Poll moves them on as the engine reports each
// file created, finished or failed. Recording counts device dropouts in atomics and hands them to
// the takes when it stops.
Session::Session(DovrenController& controller, TolvikAudioEngine& engine, EffectHost& effects)
    : controller_(controller),
      engine_(engine),
      effects_(effects),
      sync_(controller, engine, effects),
      exporter_(controller, engine, effects) {}

// ---- files ------------------------------------------------------------------

OpenResult Session::Open(const std::string& path, const std::function<void()>& before_change) {
    // Read first: a file that cannot be opened leaves the open project, its engine
    // and its effects exactly as they are.
    OpenResult result;
    // The state starts as corrupted, so a failed read that does not set it still reports a
    // failure.
    result.state = DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED;
    char* error = nullptr;
    const std::unique_ptr<DovrenProjectSnapshot, void (*)(DovrenProjectSnapshot*)> snapshot(
        dovren_project_snapshot_read_from(path.c_str(), &result.state, &error),
        &dovren_project_snapshot_release);
    result.error = TakeModelString(error);
    if (!snapshot) {
        // A null snapshot never comes back as a success, so a caller never sees success together
        // with `opened` false.
        if (result.state == DOVREN_PROJECT_FILE_IO_SUCCESS)
            result.state = DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED;
        return result;
    }
    // The model is reset inside Reload, after the engine and effects are cleared and before
    // effects are mounted again; `before_change` runs just before the model changes.
    Reload([&] {
        if (before_change)
            before_change();
        dovren_controller_reset_project_to_snapshot(&controller_, snapshot.get());
    });
    result.opened = true;
    return result;
}

void Session::Reload(const std::function<void()>& change_model) {
    // Everything belonging to the old project goes before `change_model` runs, so nothing of it is
    // mounted, awaited or placed into the new one.
    effects_.UnloadAllEffects();
    tolvik_audio_engine_unmount_all_plugins(&engine_);
    tolvik_audio_engine_reset(&engine_);
    // The files of a project opened before are no longer awaited, nor imported.
    awaiting_.clear();
    reading_.clear();
    imports_.clear();
    batches_.clear();
    // CancelAll also deletes any channel files already written for a batch of the old project.
    splitter_.CancelAll();
    change_model();
    // Mounting comes after the model change because the slots are read from the new project.
    MountProjectEffects();
    // Gains and effects reach the engine with the project, whoever shows its tracks.
    sync_.SendTrackChannels();
    // Reading is asynchronous; Poll reports ProjectAudioPlaced once every awaited file has loaded
    // or failed.
    LoadProjectAudio();
    // The engine plays the opened project's master gain, not the one before it.
    tolvik_audio_engine_set_master_output_gain(
        &engine_, static_cast<float>(dovren_project_get_master_gain(&controller_)));
    // During a recording the playhead is left where it is.
    if (!Recording())
        MovePlayhead(dovren_project_get_playhead_position_in_seconds(&controller_));
}

void Session::MountProjectEffects() {
    const std::unique_ptr<DovrenPluginSlotList, void (*)(DovrenPluginSlotList*)> slots(
        dovren_controller_create_plugin_slot_list(&controller_), &dovren_plugin_slot_list_release);
    const std::uint64_t count = dovren_plugin_slot_list_get_size(slots.get());
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t slot = dovren_plugin_slot_list_get_slot_id_at_index(slots.get(), i);
        const auto track = static_cast<std::int64_t>(
            dovren_plugin_slot_list_get_track_id_at_index(slots.get(), i));
        const std::int64_t track_index =
            track == -1
                ? -1
                : dovren_controller_index_of_track(&controller_, static_cast<std::uint64_t>(track));
        // A track id of -1 stays -1 as the engine's track index; any other track the controller no
        // longer finds is skipped, so its effect is never mounted elsewhere.
        if (track != -1 && track_index == -1)
            continue;
        const std::int64_t size = dovren_controller_get_plugin_state_size(&controller_, slot);
        // A negative size means there is no state to copy; a size of zero gives an empty state.
        if (size < 0)
            continue;
        std::vector<std::uint8_t> state(static_cast<std::size_t>(size), 0);
        if (!dovren_controller_copy_plugin_state(&controller_, slot, state.size(), state.data()))
            continue;
        // An effect that cannot be made now leaves its slot empty; the others still load.
        void* handle = effects_.LoadEffect(
            slot, TakeModelString(dovren_controller_copy_plugin_description_id(&controller_, slot)),
            state, tolvik_audio_engine_get_sample_rate(&engine_),
            static_cast<int>(tolvik_audio_engine_get_master_output_channel_count(&engine_)),
            static_cast<int>(tolvik_audio_engine_get_buffer_size(&engine_)));
        if (handle == nullptr)
            continue;
        // The engine mounts by the slot's position within its track, while the effect host is
        // keyed by the slot id.
        const auto slot_index = static_cast<std::size_t>(
            dovren_plugin_slot_list_get_slot_index_at_index(slots.get(), i));
        tolvik_audio_engine_mount_plugin_at_slot(&engine_, track_index, slot_index, handle);
        // The model's bypass flag is carried over, so the mounted effect is bypassed just as it is
        // in the project.
        tolvik_audio_engine_bypass_plugin_at_slot(
            &engine_, track_index, slot_index,
            dovren_controller_get_is_plugin_bypassed(&controller_, slot));
    }
}

void Session::LoadProjectAudio() {
    const std::unique_ptr<DovrenAudioBufferList, void (*)(DovrenAudioBufferList*)> buffers(
        dovren_controller_copy_audio_buffers_in_use(&controller_),
        &dovren_audio_buffer_list_destroy);
    const std::uint64_t count = dovren_audio_buffer_list_get_size(buffers.get());
    for (std::uint64_t i = 0; i < count; ++i) {
        ReloadProjectAudio(
            TakeModelString(dovren_audio_buffer_list_copy_at_index(buffers.get(), i)));
    }
}

void Session::ReloadProjectAudio(const std::string& path) {
    // `awaiting_` holds only project audio, so AudioTried can tell when the last of it is in;
    // `reading_` holds every file being read, imports too.
    awaiting_.insert(path);
    StartReading(path);
}

void Session::StartReading(const std::string& path) {
    // Read until the engine says it is whole or failed.
    reading_.insert(path);
    tolvik_audio_engine_create_buffer_from_file(&engine_, path.c_str());
}

void Session::StoreEffectStates() {
    // Only the states that changed since the last take are written into the model; Save calls this
    // first so that the file includes them.
    for (const auto& [slot, state] : effects_.TakeChangedStates())
        dovren_controller_set_plugin_state(&controller_, slot, state.data(), state.size());
}

bool Session::Save(const std::string& path) {
    StoreEffectStates();
    return dovren_controller_save_project_to(&controller_, path.c_str());
}

bool Session::HasUnsavedChanges(const std::string& path) const {
    // Effect states not yet stored count as unsaved even when the model matches the file.
    return effects_.AnyStateChanged() ||
           dovren_controller_has_project_changed(&controller_, path.c_str());
}

// ---- import -------------------------------------------------------------------

bool Session::Import(const std::string& path, int track_index, double start,
                     const std::string& split_folder) {
    if (Recording() || path.empty())
        return false;
    // A track per channel: the track it was dropped on takes one file, not six.
    if (PolyChannelCount(path) > 0)
        return ImportOntoNewTracks({path}, start, split_folder);
    // The target waits here, keyed by path, until the engine reports the buffer created and its
    // length known.
    imports_.emplace(path, ImportTarget{track_index, start});
    StartReading(path);
    return true;
}

bool Session::ImportOntoNewTracks(const std::vector<std::string>& paths, double start,
                                  const std::string& split_folder) {
    // `!(start >= 0.0)` rejects NaN as well as negative times.
    if (Recording() || paths.empty() || !(start >= 0.0))
        return false;
    ImportBatch batch;
    batch.start = start;
    for (const std::string& path : paths) {
        // The same file twice would make two tracks of one recording.
        if (path.empty() ||
            std::find(batch.paths.begin(), batch.paths.end(), path) != batch.paths.end())
            continue;
        batch.paths.push_back(path);
        // A track is named after the file's stem: "/x/take1.wav" gives "take1".
        batch.names.push_back(std::filesystem::path(path).stem().string());
    }
    if (batch.paths.empty())
        return false;
    batch.lengths.assign(batch.paths.size(), std::nullopt);
    // The four lists run in parallel; a split id of 0 means the file is read directly, any other
    // id names the split it waits for.
    batch.splits.assign(batch.paths.size(), 0);
    for (std::size_t i = 0; i < batch.paths.size(); ++i) {
        // A poly file is not read: its entry waits until the split replaces it with its channels.
        if (PolyChannelCount(batch.paths[i]) > 0)
            batch.splits[i] = splitter_.Start(batch.paths[i], split_folder);
        else
            StartReading(batch.paths[i]);
    }
    batches_.push_back(std::move(batch));
    return true;
}

void Session::SplitEnded(const SplitFile& split, SessionListener& listener) {
    for (auto batch = batches_.begin(); batch != batches_.end(); ++batch) {
        // Ids come from an increasing counter, so a split id sits in at most one batch.
        const auto at = std::find(batch->splits.begin(), batch->splits.end(), split.id);
        if (at == batch->splits.end())
            continue;
        // The poly file's entry is removed from all four lists at the same index, so they stay
        // aligned.
        const auto index = at - batch->splits.begin();
        const auto erase = [index](auto& list) { list.erase(list.begin() + index); };
        erase(batch->paths);
        erase(batch->names);
        erase(batch->lengths);
        erase(batch->splits);
        // A split that wrote no channel only drops out; the batch's other files are still placed.
        if (split.paths.empty()) {
            listener.SplitFailed(split.source,
                                 "Could not split '" +
                                     std::filesystem::path(split.source).filename().string() +
                                     "' into tracks: " + split.error);
        } else {
            // The channels take the poly file's place, in their order.
            const auto insert = [index](auto& list, const auto& items) {
                list.insert(list.begin() + index, items.begin(), items.end());
            };
            insert(batch->paths, split.paths);
            insert(batch->names, split.names);
            insert(batch->lengths, std::vector<std::optional<double>>(split.paths.size()));
            insert(batch->splits, std::vector<std::uint64_t>(split.paths.size(), 0));
            for (const std::string& path : split.paths)
                StartReading(path);
        }
        // After a removal every remaining file may already be heard, so completeness is checked
        // here too; a batch left empty passes all_of and PlaceBatch places nothing.
        PlaceBatchIfComplete(batch, listener);
        return;
    }
}

void Session::PlaceBatchIfComplete(std::vector<ImportBatch>::iterator at,
                                   SessionListener& listener) {
    const auto known = [](const std::optional<double>& length) { return length.has_value(); };
    // A length of -1 from a failed read counts as known, so one bad file cannot hold its batch
    // back.
    if (!std::all_of(at->lengths.begin(), at->lengths.end(), known))
        return;
    // The batch is moved out and erased before placing, and `at` is not used again after erase
    // invalidates it.
    const ImportBatch done = std::move(*at);
    batches_.erase(at);
    PlaceBatch(done, listener);
}

bool Session::HeardForBatch(const std::string& path, double length, SessionListener& listener) {
    for (auto batch = batches_.begin(); batch != batches_.end(); ++batch) {
        const auto at = std::find(batch->paths.begin(), batch->paths.end(), path);
        // A poly file being split is not read itself.
        if (at == batch->paths.end() || batch->lengths[at - batch->paths.begin()] ||
            batch->splits[at - batch->paths.begin()] != 0)
            continue;
        batch->lengths[at - batch->paths.begin()] = length;
        PlaceBatchIfComplete(batch, listener);
        return true;
    }
    // False lets Handle try the single-track imports next.
    return false;
}

void Session::PlaceBatch(const ImportBatch& batch, SessionListener& listener) {
    std::vector<const char*> sources;
    std::vector<double> lengths;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < batch.paths.size(); ++i) {
        if (*batch.lengths[i] <= 0.0)
            continue;  // failed, or nothing to place
        sources.push_back(batch.paths[i].c_str());
        lengths.push_back(*batch.lengths[i]);
        names.push_back(batch.names[i]);
    }
    if (sources.empty())
        return;
    std::vector<const char*> name_texts;
    for (const std::string& name : names)
        name_texts.push_back(name.c_str());
    // The controller fills the clip ids; only the first `placed` of them are read.
    std::vector<std::uint64_t> clips(sources.size());
    listener.TracksWillBeAdded();
    const std::uint64_t placed = dovren_controller_import_onto_new_tracks(
        &controller_, sources.data(), lengths.data(), name_texts.data(), sources.size(),
        batch.start, clips.data());
    for (std::uint64_t i = 0; i < placed; ++i) {
        // A file read to its end already says so no more: it is read.
        if (reading_.contains(sources[i]))
            placed_.emplace(sources[i], clips[i]);
        else
            listener.ImportRead(clips[i]);
    }
    listener.TracksAdded();
}

// ---- the engine's updates ---------------------------------------------------

void Session::Poll(SessionListener& listener) {
    // Splits are handled before the engine's updates, so the channels of a finished split start
    // reading in this same poll.
    for (const SplitFile& split : splitter_.Poll())
        SplitEnded(split, listener);
    const std::unique_ptr<TolvikAudioEngineUpdates, void (*)(TolvikAudioEngineUpdates*)> updates(
        tolvik_audio_engine_update(&engine_), &tolvik_audio_engine_updates_release);
    const std::size_t count = tolvik_audio_engine_updates_get_size(updates.get());
    for (std::size_t i = 0; i < count; ++i) {
        const std::unique_ptr<TolvikAudioEngineUpdate, void (*)(TolvikAudioEngineUpdate*)> update(
            tolvik_audio_engine_update_copy_at_index(updates.get(), i),
            &tolvik_audio_engine_update_release);
        if (update)
            Handle(*update, listener);
    }
}

void Session::AudioTried(const std::string& path, SessionListener& listener) {
    // Erasing first ensures that a path not awaited, or reported twice, does nothing; the sequence
    // is sent once, when the last awaited file has loaded or failed.
    if (awaiting_.erase(path) > 0 && awaiting_.empty())
        listener.ProjectAudioPlaced(sync_.SendPlaybackSequence());
}

void Session::Handle(const TolvikAudioEngineUpdate& update, SessionListener& listener) {
    std::optional<ExportResult> exported;
    // The exporter sees each update first; an update it claims goes no further.
    if (exporter_.Handle(update, exported)) {
        listener.ExportProgressed(exporter_.Progress());
        if (exported)
            listener.ExportFinished(*exported);
        return;
    }
    // The first field is a text only for the updates about files.
    std::string first;
    if (update.type == TOLVIK_UPDATE_AUDIO_BUFFER_CREATED ||
        update.type == TOLVIK_UPDATE_IMPORT_FINISHED || update.type == TOLVIK_UPDATE_IMPORT_FAILED)
        first = TextOf(update.first.string);
    switch (update.type) {
        case TOLVIK_UPDATE_AUDIO_BUFFER_CREATED:
            // Project audio comes before batches, and batches before single-track imports; a path
            // in none of them reaches EngineUpdated.
            if (awaiting_.contains(first)) {
                listener.ProjectAudioLoaded(first);
                AudioTried(first, listener);
                return;
            }
            if (HeardForBatch(first, update.second.number, listener))
                return;
            if (const auto import = imports_.find(first); import != imports_.end()) {
                const ImportTarget target = import->second;
                imports_.erase(import);
                listener.ImportWillPlace(target.track_index);
                // The clip goes onto the dropped-on track at the chosen start, with the length the
                // engine reported.
                const std::uint64_t clip = dovren_controller_import_clip(
                    &controller_, static_cast<std::uint64_t>(target.track_index), first.c_str(),
                    update.second.number, target.start);
                // `placed_` allows several clips per path, so a file imported twice keeps both
                // clips until it is read.
                placed_.emplace(first, clip);
                listener.ImportPlaced(target.track_index);
                return;
            }
            break;
        case TOLVIK_UPDATE_IMPORT_FINISHED: {
            reading_.erase(first);
            // The clips are copied out and the path erased before the listener is called, so those
            // calls never see this path still pending.
            const auto [from, to] = placed_.equal_range(first);
            std::vector<std::uint64_t> read;
            for (auto placed = from; placed != to; ++placed)
                read.push_back(placed->second);
            placed_.erase(first);
            for (const std::uint64_t clip : read)
                listener.ImportRead(clip);
            break;
        }
        case TOLVIK_UPDATE_IMPORT_FAILED:
            // A file that cannot be read must not keep the project from playing,
            // nor the files imported with it from their tracks.
            reading_.erase(first);
            // A length of -1 completes the file's batch entry, so the batch is still placed
            // without it.
            HeardForBatch(first, -1.0, listener);
            if (const auto import = imports_.find(first); import != imports_.end())
                imports_.erase(import);
            // Clips already placed from a failed file are dropped from `placed_` and never
            // reported read.
            placed_.erase(first);
            if (awaiting_.contains(first)) {
                listener.ProjectAudioFailed(first, TextOf(update.second.string));
                AudioTried(first, listener);
                return;
            }
            break;
        case TOLVIK_UPDATE_PLUGIN_DROPPED:
            // A dropped-plugin update never reaches the listener; a null handle is ignored.
            if (update.first.handle != nullptr)
                effects_.EffectDropped(update.first.handle);
            return;
        default:
            break;
    }
    // Every update not consumed above reaches the listener, also a buffer-created update for a
    // file nobody awaits.
    listener.EngineUpdated(update);
}

// ---- transport and recording -------------------------------------------------

void Session::Play() {
    tolvik_audio_engine_start_playback(&engine_);
}

void Session::Stop() {
    tolvik_audio_engine_stop_playback(&engine_);
}

bool Session::Playing() const {
    return tolvik_audio_engine_is_playing(&engine_);
}

bool Session::Recording() const {
    return tolvik_audio_engine_is_recording(&engine_);
}

double Session::MovePlayhead(double seconds) {
    const double accepted =
        dovren_controller_set_playhead_position_in_seconds(&controller_, seconds);
    // The engine gets the position the controller accepted, so both hold the same playhead.
    tolvik_audio_engine_set_playhead_position(&engine_, accepted);
    return accepted;
}

std::string DropoutsText(const TakeDropouts& dropouts) {
    // Under a second the lost time gets two decimals and otherwise one: 0.25 s keeps two, 1.5 s
    // keeps one.
    return CountText(dropouts.count, "dropout", "dropouts") + " (about " +
           NumberText(dropouts.lost_seconds, dropouts.lost_seconds < 1.0 ? 2 : 1) + " s lost)";
}

namespace {

std::string TakePath(const std::string& path, std::uint64_t position) {
    // The track's position keeps the takes of one recording apart.
    const std::filesystem::path file(path);
    // For example, "/rec/show.wav" at position 2 gives "/rec/show-track-2.wav".
    const std::string name =
        file.stem().string() + "-track-" + std::to_string(position) + file.extension().string();
    return (file.parent_path() / name).string();
}

}  // namespace

std::optional<RecordRefusal> Session::StartRecording(const std::string& path,
                                                     const std::function<void()>& before_change) {
    std::vector<std::uint64_t> track_ids;
    std::vector<std::string> take_paths;
    std::vector<TolvikRecordingTake> takes;
    const std::size_t strips = tolvik_get_output_channel_strip_count_max();
    ForEachArmedTrack(controller_, [&](std::uint64_t index, std::uint64_t track,
                                       std::span<const std::uint16_t> inputs) {
        track_ids.push_back(track);
        // Positions start at 1, so the first track in the project writes "-track-1".
        take_paths.push_back(TakePath(path, index + 1));
        // A track past the last strip still records; it plays nothing meanwhile anyway.
        TolvikRecordingTake take{index < strips ? static_cast<std::size_t>(index) : strips,
                                 nullptr,
                                 {0, 0},
                                 static_cast<std::uint16_t>(inputs.size())};
        std::copy(inputs.begin(), inputs.end(), take.inputs);
        takes.push_back(take);
    });
    // Refusals are checked in this order: device, armed track, folder; the tracks are gathered
    // first either way.
    if (!DeviceOpen())
        return RecordRefusal::NoDevice;
    if (takes.empty())
        return RecordRefusal::NoArmedTrack;
    if (path.empty())
        return RecordRefusal::NoFolder;
    std::vector<const char*> paths;
    // The path pointers are taken only after `take_paths` has stopped growing, since a
    // reallocation could move the strings they point into.
    for (std::size_t i = 0; i < takes.size(); ++i) {
        takes[i].file_path = take_paths[i].c_str();
        paths.push_back(take_paths[i].c_str());
    }
    // What the device drops from here on is this recording's.
    dropouts_.store(0);
    droppedFrames_.store(0);
    if (!tolvik_audio_engine_start_recordings(&engine_, takes.data(), takes.size()))
        return RecordRefusal::DeviceRefused;
    // `before_change` runs only once the engine has accepted, so a refused start leaves the model
    // untouched.
    if (before_change)
        before_change();
    dovren_controller_start_recordings(&controller_, track_ids.data(), paths.data(),
                                       track_ids.size());
    return std::nullopt;
}

void Session::StopRecording() {
    // The takes stop being takes once ended: they are found first.
    std::vector<std::uint64_t> takes;
    ForEachClip(controller_, [&](std::uint64_t, std::uint64_t clip) {
        if (dovren_clip_is_recording(&controller_, clip))
            takes.push_back(clip);
    });
    // The takes reach the last frame played before they end.
    if (!takes.empty()) {
        // The model's playhead is moved to the engine's, so the update grows each take up to the
        // frame played.
        dovren_controller_set_playhead_position_in_seconds(
            &controller_, tolvik_audio_engine_get_playhead_position(&engine_));
        std::vector<std::uint64_t> grown(takes.size());
        dovren_controller_update_recordings(&controller_, grown.data(), grown.size());
    }
    // The engine stops recording only after the model has grown the takes.
    tolvik_audio_engine_stop_recording(&engine_);
    // What the device dropped meanwhile stays with the takes: every take of the
    // recording lost the same frames, and they stay in step with each other.
    lastTakeDropouts_ = {};
    if (!takes.empty()) {
        const std::uint32_t rate = tolvik_audio_engine_get_sample_rate(&engine_);
        // The exchanges zero the counters for the next recording.
        lastTakeDropouts_.count = dropouts_.exchange(0);
        const std::uint64_t frames = droppedFrames_.exchange(0);
        lastTakeDropouts_.lost_seconds =
            rate > 0 ? static_cast<double>(frames) / static_cast<double>(rate) : 0.0;
        if (lastTakeDropouts_.count > 0) {
            dovren_controller_set_recording_dropouts(&controller_, lastTakeDropouts_.count,
                                                     lastTakeDropouts_.lost_seconds);
            morvane::log_line("[WARN] the take had ", DropoutsText(lastTakeDropouts_));
        }
    }
    // The transport stops with the take: playing on, the playhead would drift away
    // from it, and the next take would start wherever it had got to.
    tolvik_audio_engine_stop_playback(&engine_);
    dovren_controller_end_recording(&controller_);
    // With no take `end` stays -1 and the playhead stays; otherwise it moves to the latest end
    // among the takes.
    double end = -1.0;
    for (const std::uint64_t clip : takes)
        end = std::max(end, dovren_clip_get_track_region(&controller_, clip).to);
    if (end >= 0.0)
        MovePlayhead(end);
}

// ---- history and mixing -----------------------------------------------------

bool Session::Undo() {
    return StepHistory(&dovren_controller_undo);
}

bool Session::Redo() {
    return StepHistory(&dovren_controller_redo);
}

bool Session::StepHistory(void (*step)(DovrenController*)) {
    // Undo and redo are refused while recording, answering false.
    if (Recording())
        return false;
    step(&controller_);
    // A step may bring back tracks, gains or effect slots.
    sync_.SendTrackChannels();
    return true;
}

void Session::SetMasterGain(double gain) {
    const double stored = dovren_controller_set_master_gain(&controller_, gain);
    // The engine gets the gain the controller stored, which may differ from the one asked for.
    tolvik_audio_engine_set_master_output_gain(&engine_, static_cast<float>(stored));
}

void Session::UnloadAllEffects() {
    // Unlike Reload, this leaves the engine's buffers and the model as they are.
    effects_.UnloadAllEffects();
    tolvik_audio_engine_unmount_all_plugins(&engine_);
}

}  // namespace morvane::session
