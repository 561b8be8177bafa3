// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the engine and the user interface in step with the model: the 8 ms tick,
// the engine's notifications, level polling, the playback sequence and the reload
// of a whole project.
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "abstract_plugin_description.h"
#include "abstract_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"

#include "text_format.h"

#include "library_handles.h"
#include "meter_level.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

constexpr std::uint64_t kNone = ~std::uint64_t{0};

QString text_of(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace

// The tick's order matters: the session is polled first, so its listener calls land before the
// properties are read. The engine's state is then pushed into the model, so the model's rate and
// playhead are current when they are read just below.
void ProjectViewModel::Update() {
    session_.Poll(*this);
    UpdateProjectStateWithAudioEngineState();
    // This reads the model's rate after UpdateProjectStateWithAudioEngineState may have set it
    // from the engine, so a device running at a new rate reaches samplesPerSecond within the same
    // tick.
    const auto rate = static_cast<int>(dovren_project_get_samples_per_second(&controller_));
    if (rate != samplesPerSecond_) {
        samplesPerSecond_ = rate;
        Q_EMIT samplesPerSecondChanged();
    }
    // While playing or recording, the model's playhead was just set from the engine's. Otherwise
    // it is whatever the model holds, for example after a click on the timeline.
    transport_.ShowPlayhead(dovren_project_get_playhead_position_in_seconds(&controller_));
    // Every frame a meter moves costs a frame of the whole window: the meters
    // follow the levels at their own, slower pace.
    if (meterRefreshMs_ <= 0 || !meterClock_.isValid() ||
        meterClock_.elapsed() >= meterRefreshMs_) {
        // The clock is invalid until its first start, so the first tick always updates the meters.
        // With meterRefreshMs_ at 33 and an 8 ms tick, the elapsed time first reaches 33 at 40 ms,
        // so every fifth tick updates them.
        meterClock_.start();
        meters_.Update(engine_);
        UpdateTrackOutputLevels();
    }
    UpdateRecordingSession();
    transport_.WatchInput();
    RefreshUnsaved();
    // Edits made straight on the model (a fade dragged on its clip) reach the
    // Undo and Redo items here.
    RefreshUndoState();
    ResetPlaybackSequenceIfNeeded();
    // This is emitted on every tick, changed or not.
    Q_EMIT updatePluginSlotState();
    UpdateAppVersionChecking();
    pluginScan_.Update();
    leveller_.Update();
    pauses_.Update();
    // The device opens and closes on other threads' terms; the window learns it here.
    SetInputLatencyInSamples(session_.DeviceInputLatency());
    SetOutputLatencyInSamples(session_.DeviceOutputLatency());
    // audioDeviceOpenShown_ is what QML was last told. The signal goes out only when the stored
    // device state differs from it.
    const bool open = session_.DeviceOpen();
    const bool changed = open != audioDeviceOpenShown_;
    if (changed) {
        audioDeviceOpenShown_ = open;
        Q_EMIT isAudioDeviceOpenChanged();
    }
    // Without a device the transport does nothing, so the footer says why from the
    // first tick on (the window exists by then), until a device opens.
    if (!open && (changed || !audioDeviceStateAnnounced_)) {
        // On the first tick audioDeviceStateAnnounced_ is still false, so a closed device warns
        // even though `changed` is false (false equals the initial false). After that the warning
        // comes again only when the device closes.
        noAudioDeviceWarningShown_ = true;
        Q_EMIT promptMessageOccurred(PromptMessageType::Warn,
                                     QString::fromUtf8(kNoAudioDeviceMessage));
    } else if (open && changed && noAudioDeviceWarningShown_) {
        // The empty Info message clears the footer only if the warning was shown. A device already
        // open on the first tick emits nothing here.
        noAudioDeviceWarningShown_ = false;
        Q_EMIT promptMessageOccurred(PromptMessageType::Info, QString());
    }
    audioDeviceStateAnnounced_ = true;
}

// A source that loads is no longer drawn as missing, and its waveform is told to redraw.
void ProjectViewModel::ProjectAudioLoaded(const std::string& path) {
    SetSourceMissing(QString::fromStdString(path), false);
    Q_EMIT audioBufferUpdated(QString::fromStdString(path));
}

void ProjectViewModel::ProjectAudioFailed(const std::string& path, const std::string& error) {
    const QString file = QString::fromStdString(path);
    // The path stops counting as a located file, so nothing later treats it as one.
    locatedFiles_.erase(path);
    SetSourceMissing(file, true);
    Q_EMIT sourceUnreadable(
        file, QString::fromStdString(morvane::session::UnreadableAudioText(path, error)));
}

void ProjectViewModel::ProjectAudioPlaced(double end) {
    // The end only grows here. A placed clip never shortens the project; only BeforeReload sets it
    // back to 0. The signal is emitted even when the value stayed the same.
    endOfProject_ = std::max(endOfProject_, end);
    Q_EMIT endOfProjectInSecondsChanged();
}

void ProjectViewModel::ImportWillPlace(int track_index) {
    Q_EMIT importWillStart(track_index);
}

void ProjectViewModel::ImportPlaced(int track_index) {
    Q_EMIT importHasStarted(track_index);
}

void ProjectViewModel::ImportRead(std::uint64_t clip_id) {
    leveller_.LevelImported(clip_id);
}

// The track signal comes before the clip signal, and TracksAdded answers in the same order.
// TracksAdded also refreshes Undo and Redo.
void ProjectViewModel::TracksWillBeAdded() {
    Q_EMIT tracksWillReload();
    Q_EMIT clipsWillReload({});
}

void ProjectViewModel::TracksAdded() {
    Q_EMIT tracksDidReload();
    Q_EMIT clipsDidReload({});
    RefreshUndoState();
}

// The path is not used: the footer is cleared and the message is shown as given.
void ProjectViewModel::SplitFailed(const std::string&, const std::string& message) {
    // The footer's "Importing" text ends here: nothing of the file comes.
    Q_EMIT promptMessageOccurred(PromptMessageType::Info, QString());
    Q_EMIT errorMessageOccurred(QStringLiteral("File Import Failed"),
                                QString::fromStdString(message));
}

void ProjectViewModel::ExportProgressed(double progress) {
    exporter_.Progressed(progress);
}

void ProjectViewModel::ExportFinished(const morvane::session::ExportResult& result) {
    exporter_.Finished(result);
}

void ProjectViewModel::EngineUpdated(const TolvikAudioEngineUpdate& update) {
    switch (update.type) {
        case TOLVIK_UPDATE_PLAYBACK_STATE_CHANGED:
            transport_.PlayingChanged();
            break;
        // first.boolean true means a recording began, which empties savedTakes_ so the count
        // starts over. When it is false, second.string names one saved take, and a null or empty
        // name adds nothing.
        case TOLVIK_UPDATE_RECORDING_STATE_CHANGED: {
            transport_.RecordingChanged();
            const QString path = text_of(update.second.string);
            if (update.first.boolean) {
                savedTakes_.clear();
            } else if (!path.isEmpty()) {
                // One update per take: the message counts them as they come.
                savedTakes_.append(path);
                // With one take: "Recording saved to '/r/a.wav'." With a second take at /r/b.wav:
                // "2 recordings saved to '/r'." The folder is that of the latest take.
                QString message = savedTakes_.size() == 1
                                      ? QStringLiteral("Recording saved to '%1'.").arg(path)
                                      : QStringLiteral("%1 recordings saved to '%2'.")
                                            .arg(savedTakes_.size())
                                            .arg(QFileInfo(path).absolutePath());
                // Audio the device dropped is said first (a long path may not fit
                // the footer), and stays said.
                const morvane::session::TakeDropouts& dropouts = session_.LastTakeDropouts();
                // With dropouts the text becomes "The take had <dropouts>. " followed by the saved
                // message, and the type is Warn rather than TransientInfo, so it stays in the
                // footer.
                if (dropouts.count > 0) {
                    message = (savedTakes_.size() == 1 ? QStringLiteral("The take had %1. ")
                                                       : QStringLiteral("The takes had %1. "))
                                  .arg(QString::fromStdString(DropoutsText(dropouts))) +
                              message;
                }
                Q_EMIT promptMessageOccurred(
                    dropouts.count > 0 ? PromptMessageType::Warn : PromptMessageType::TransientInfo,
                    message);
            }
            break;
        }
        case TOLVIK_UPDATE_AUDIO_BUFFER_CREATED: {
            // A null id becomes "", which SetSourceMissing ignores. Only ids the relinker awaits
            // go on to FinishRelink, along with the buffer's number from second.number.
            const std::string id = update.first.string != nullptr ? update.first.string : "";
            SetSourceMissing(QString::fromStdString(id), false);
            // A file located for missing audio.
            if (relinker_.Awaits(id))
                FinishRelink(relinker_.Loaded(id, update.second.number));
            break;
        }
        case TOLVIK_UPDATE_AUDIO_BUFFER_UPDATED:
            Q_EMIT audioBufferUpdated(text_of(update.first.string));
            break;
        // erase returns how many entries it removed. A result of 0 means an ordinary import, whose
        // "Importing" text is cleared. A located file is removed from the set and the footer keeps
        // FinishRelink's message.
        case TOLVIK_UPDATE_IMPORT_FINISHED:
            // A lasting empty message clears the footer's "Importing" text; a located
            // file leaves the footer saying what became of it.
            if (locatedFiles_.erase(update.first.string != nullptr ? update.first.string : "") == 0)
                Q_EMIT promptMessageOccurred(PromptMessageType::Info, QString());
            break;
        case TOLVIK_UPDATE_IMPORT_FAILED: {
            const QString path = text_of(update.first.string);
            const QString reason = text_of(update.second.string);
            locatedFiles_.erase(path.toStdString());
            // A file the relinker awaits is reported through FinishRelink only: it is neither
            // marked missing nor given the generic error.
            if (relinker_.Awaits(path.toStdString())) {
                FinishRelink(relinker_.Failed(path.toStdString(), reason.toStdString()));
                break;
            }
            SetSourceMissing(path, true);
            const QString message = QString::fromStdString(
                morvane::session::UnreadableAudioText(path.toStdString(), reason.toStdString()));
            // The title follows whether the path exists on disk now: a file that exists failed to
            // import, and one that does not was not found.
            Q_EMIT errorMessageOccurred(QFileInfo::exists(path)
                                            ? QStringLiteral("File Import Failed")
                                            : QStringLiteral("Audio File Not Found"),
                                        message);
            break;
        }
        case TOLVIK_UPDATE_MASTER_CACHE_UPDATED:
            Q_EMIT masterCacheUpdated();
            break;
        // Seconds below 10 keep one decimal and larger values keep none, so 2.34 shows as "2.3"
        // and 12.6 as "13".
        case TOLVIK_UPDATE_RECORDING_FRAMES_LOST:
            Q_EMIT promptMessageOccurred(
                PromptMessageType::Warn,
                QStringLiteral("Recording lost %1 s of audio: the disk was too slow.")
                    .arg(QString::number(update.first.number, 'f',
                                         update.first.number < 10.0 ? 1 : 0)));
            break;
        default:
            break;
    }
}

void ProjectViewModel::UpdateProjectStateWithAudioEngineState() {
    // The engine's rate goes to the model only when it differs from samplesPerSecond_. Update then
    // reads it back from the model and emits the change.
    const std::uint32_t rate = tolvik_audio_engine_get_sample_rate(&engine_);
    if (static_cast<int>(rate) != samplesPerSecond_)
        dovren_controller_set_samples_per_second(&controller_, rate);
    // A new track takes the lowest input of this device that no track uses.
    const std::uint16_t inputs = tolvik_audio_engine_get_input_channel_count(&engine_);
    // A count of 0 leaves the model's last input count as it was.
    if (inputs > 0)
        dovren_controller_set_input_channel_count(&controller_, inputs);
    const auto buffer = static_cast<int>(tolvik_audio_engine_get_buffer_size(&engine_));
    if (buffer != bufferSize_) {
        bufferSize_ = buffer;
        Q_EMIT bufferSizeChanged();
    }
    // Only while playing or recording does the engine's playhead drive the model. Otherwise the
    // model keeps its own position.
    if (GetIsPlaying() || GetIsRecording()) {
        dovren_controller_set_playhead_position_in_seconds(
            &controller_, tolvik_audio_engine_get_playhead_position(&engine_));
    }
}

void ProjectViewModel::UpdateTrackOutputLevels() {
    // The track meters read their levels themselves; they are told only when one
    // of them moved, so meters at rest do not re-evaluate every tick.
    const std::size_t strips =
        std::min(tolvik_get_output_channel_strip_count_max(), trackLevels_.size() / 4);
    bool moved = false;
    for (std::size_t index = 0; index < strips; ++index) {
        const bool open =
            tolvik_audio_engine_get_output_channel_count_at_index(&engine_, index) > 0;
        const TolvikLevelPair peak =
            tolvik_audio_engine_get_output_peak_level_at_index(&engine_, index);
        const TolvikLevelPair average =
            tolvik_audio_engine_get_output_average_level_at_index(&engine_, index);
        // The order matches trackLevels_: peak left, peak right, average left, average right.
        // Strip 2's average right is therefore slot 2 * 4 + 3 = 11.
        const float levels[] = {meter_level(peak.left, open), meter_level(peak.right, open),
                                meter_level(average.left, open), meter_level(average.right, open)};
        for (std::size_t k = 0; k < 4; ++k) {
            float& stored = trackLevels_[index * 4 + k];
            // The comparison is exact: any change in any value of any strip raises the one signal
            // after the loop.
            if (stored != levels[k]) {
                stored = levels[k];
                moved = true;
            }
        }
    }
    if (moved)
        Q_EMIT trackOutputChannelsLevelChanged();
}

void ProjectViewModel::UpdateRecordingSession() {
    // Outside a recording nothing is asked of the model.
    if (!GetIsRecording())
        return;
    std::array<std::uint64_t, 64> grown{};
    // The model may report more grown clips than the 64 slots hold; the loop below takes at most
    // 64 of them.
    const std::uint64_t takes =
        dovren_controller_update_recordings(&controller_, grown.data(), grown.size());
    std::vector<int> clips;
    for (std::uint64_t i = 0; i < takes && i < grown.size(); ++i)
        clips.push_back(static_cast<int>(grown[i]));
    // This is emitted on every recording tick, even with an empty list. The end of the project
    // follows the playhead as the take grows.
    Q_EMIT clipsUpdated(clips);
    endOfProject_ = std::max(endOfProject_, transport_.GetPlayheadPositionInSeconds());
    Q_EMIT endOfProjectInSecondsChanged();
}

void ProjectViewModel::SetSourceMissing(const QString& path, bool missing) {
    // An empty path is ignored, and so is a path already in the asked state. A source that is
    // missing and asked to be missing returns early, and so does one that is not missing and asked
    // not to be. So the signal only marks real changes.
    if (path.isEmpty() || missingSources_.contains(path) == missing)
        return;
    if (missing)
        missingSources_.append(path);
    else
        missingSources_.removeAll(path);
    Q_EMIT missingSourcesChanged();
}

void ProjectViewModel::FinishRelink(std::optional<SourceRelinker::Outcome> outcome) {
    // Without an outcome there is nothing to report yet.
    if (!outcome)
        return;
    // A refusal is shown even when other clips were relinked. When no clip was relinked, the
    // refusal is all that happens.
    if (!outcome->refusal.empty())
        Q_EMIT errorMessageOccurred(QStringLiteral("Audio File Not Used"),
                                    QString::fromStdString(outcome->refusal));
    if (outcome->clips == 0)
        return;
    // The relinked clips are new clips of new sources: the lanes make their items
    // again, and the playback sequence plays the new files.
    Q_EMIT clipsWillReload({});
    Q_EMIT clipsDidReload({});
    RefreshUndoState();
    ResetPlaybackSequence();
    for (const std::string& file : outcome->files)
        Q_EMIT audioBufferUpdated(QString::fromStdString(file));
    const QString first = QString::fromStdString(outcome->files.front());
    const QString name = QFileInfo(first).fileName();
    // For three files the first is named and more is 2: "'a.wav' and 2 more missing files now play
    // from '/x'." The folder is always the first file's.
    const auto more = static_cast<int>(outcome->files.size()) - 1;
    const QString folder = QFileInfo(first).absolutePath();
    QString message;
    if (more == 0)
        message = QStringLiteral("'%1' now plays from '%2'.").arg(name, folder);
    else if (more == 1)
        message =
            QStringLiteral("'%1' and one more missing file now play from '%2'.").arg(name, folder);
    else
        message = QStringLiteral("'%1' and %2 more missing files now play from '%3'.")
                      .arg(name, QString::number(more), folder);
    Q_EMIT promptMessageOccurred(PromptMessageType::TransientInfo, message);
}

void ProjectViewModel::ResetPlaybackSequenceIfNeeded() {
    double end = 0.0;
    // The end is only taken, and the signal only raised, when a changed sequence was actually
    // sent.
    if (session_.Sync().SendPlaybackSequenceIfChanged(end)) {
        endOfProject_ = std::max(endOfProject_, end);
        Q_EMIT endOfProjectInSecondsChanged();
    }
}

void ProjectViewModel::ResetPlaybackSequence() {
    // This sends the sequence unconditionally, and the end grows to at least the sequence's end.
    endOfProject_ = std::max(endOfProject_, session_.Sync().SendPlaybackSequence());
    Q_EMIT endOfProjectInSecondsChanged();
}

void ProjectViewModel::ReloadProject(const std::function<void()>& load) {
    // BeforeReload runs inside the session's reload, just before `load`, so the window lets go of
    // the old project before the model changes. ShowReloadedProject follows once Reload returns.
    session_.Reload([&] {
        BeforeReload();
        load();
    });
    ShowReloadedProject();
}

void ProjectViewModel::BeforeReload() {
    // This is the only place in this file where the end shrinks. Placed audio and sent sequences
    // grow it again afterwards.
    endOfProject_ = 0.0;
    // Files of a project opened before are no longer located, nor missed.
    relinker_.Clear();
    locatedFiles_.clear();
    // std::exchange empties the list. The signal goes out only if it held entries before.
    if (!std::exchange(missingSources_, {}).isEmpty())
        Q_EMIT missingSourcesChanged();
    Q_EMIT loadedPluginsChanged();
    Q_EMIT chaptersWillReload();
    Q_EMIT tracksWillReload();
    Q_EMIT clipsWillReload({});
}

void ProjectViewModel::ShowReloadedProject() {
    exporter_.ProjectReloaded();
    Q_EMIT loadedPluginsChanged();
    Q_EMIT chaptersDidReload();
    Q_EMIT tracksDidReload();
    Q_EMIT clipsDidReload({});
    // The zoom is taken from the opened project itself, not kept from the previous one.
    pixelsPerSecond_ = dovren_project_get_pixels_per_second(&controller_);
    Q_EMIT pixelsPerSecondChanged();
    Q_EMIT endOfProjectInSecondsChanged();
    RefreshUndoState();
    Q_EMIT canPasteChanged();
    Q_EMIT hasSelectedClipsChanged();
    // The playhead shown is the new project's, read from the model, as on every tick.
    transport_.ShowPlayhead(dovren_project_get_playhead_position_in_seconds(&controller_));
    Q_EMIT masterGainChanged();
}

}  // namespace quorvin::marnic
