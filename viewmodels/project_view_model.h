/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "auto_saver.h"
#include "engine_sync.h"
#include "enumerations.h"
#include "export_view_model.h"
#include "exporter.h"
#include "level_view_model.h"
#include "master_slots_view_model.h"
#include "meters_view_model.h"
#include "pause_view_model.h"
#include "plugin_effect_host.h"
#include "plugin_scan_view_model.h"
#include "qml_singleton_instance.h"
#include "session.h"
#include "source_relinker.h"
#include "transport_view_model.h"

struct DovrenController;
struct TolvikAudioEngine;
struct TolvikAudioEngineUpdate;

namespace quorvin::marnic {

// The footer's warning while no audio device is open, and the reason a refused
// recording gives in that case.
inline constexpr char kNoAudioDeviceMessage[] =
    "No audio device is open: playback and recording are off. Choose a device in Preferences.";

class AbstractPluginInstance;
class Application;
class AudioPluginLoader;
class AudioPluginScanner;

// The one object between the QML user interface, the project model and the audio
// engine (the QML singleton "Project"). It owns no project data: properties read
// the model or the engine when QML reads them, and the 8 ms tick (`Update`) keeps
// the engine and the user interface in step with the model. Its own effect slots
// are the master strip's. Main thread only.
class ProjectViewModel : public QObject, private morvane::session::SessionListener {
    Q_OBJECT
    QML_NAMED_ELEMENT(Project)
    QML_SINGLETON
    Q_PROPERTY(QUrl projectLoadPath READ GetProjectLoadPath NOTIFY projectLoadPathChanged)
    Q_PROPERTY(int samplesPerSecond READ GetSamplesPerSecond WRITE SetSamplesPerSecond NOTIFY
                   samplesPerSecondChanged)
    Q_PROPERTY(int bufferSize READ GetBufferSize WRITE SetBufferSize NOTIFY bufferSizeChanged)
    Q_PROPERTY(int inputLatencyInSamples READ GetInputLatencyInSamples WRITE
                   SetInputLatencyInSamples NOTIFY inputLatencyInSamplesChanged)
    Q_PROPERTY(int outputLatencyInSamples READ GetOutputLatencyInSamples WRITE
                   SetOutputLatencyInSamples NOTIFY outputLatencyInSamplesChanged)
    // Play, stop, record and the playhead.
    Q_PROPERTY(quorvin::marnic::TransportViewModel* transport READ GetTransport CONSTANT)
    Q_PROPERTY(bool isAudioDeviceOpen READ GetIsAudioDeviceOpen NOTIFY isAudioDeviceOpenChanged)
    Q_PROPERTY(double masterGain READ GetMasterGain NOTIFY masterGainChanged)
    // The input's and the master's meters.
    Q_PROPERTY(quorvin::marnic::MetersViewModel* meters READ GetMeters CONSTANT)
    Q_PROPERTY(quorvin::marnic::LevelViewModel* leveller READ GetLeveller CONSTANT)
    Q_PROPERTY(quorvin::marnic::PauseViewModel* pauses READ GetPauses CONSTANT)
    Q_PROPERTY(double pixelsPerSecond READ GetPixelsPerSecond WRITE SetPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double timelineVisibleStart READ GetTimelineVisibleStart WRITE
                   SetTimelineVisibleStart NOTIFY timelineVisibleStartChanged)
    Q_PROPERTY(double timelineVisibleEnd READ GetTimelineVisibleEnd WRITE SetTimelineVisibleEnd
                   NOTIFY timelineVisibleEndChanged)
    Q_PROPERTY(double projectViewportWidthInSeconds READ GetProjectViewportWidthInSeconds WRITE
                   SetProjectViewportWidthInSeconds NOTIFY projectViewportWidthInSecondsChanged)
    Q_PROPERTY(double endOfProjectInSeconds READ GetEndOfProjectInSeconds WRITE
                   SetEndOfProjectInSeconds NOTIFY endOfProjectInSecondsChanged)
    // The export under way, for the footer and the export window.
    Q_PROPERTY(quorvin::marnic::ExportViewModel* exporter READ GetExporter CONSTANT)
    Q_PROPERTY(bool canRedo READ GetCanRedo WRITE SetCanRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool canUndo READ GetCanUndo WRITE SetCanUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canPaste READ GetCanPaste NOTIFY canPasteChanged)
    Q_PROPERTY(bool hasSelectedClips READ GetHasSelectedClips NOTIFY hasSelectedClipsChanged)
    // Whether the project differs from its file (for the window's title); it
    // follows edits within half a second.
    Q_PROPERTY(bool unsaved READ IsUnsaved NOTIFY unsavedChanged)
    // How many audio files clips refer to could not be read (moved, deleted);
    // isSourceMissing() tells which: such clips are drawn as missing.
    Q_PROPERTY(int missingSourceCount READ GetMissingSourceCount NOTIFY missingSourcesChanged)
    Q_PROPERTY(
        bool hasSelectedChapters READ GetHasSelectedChapters NOTIFY hasSelectedChaptersChanged)
    // While selected clips are dragged: how far (seconds, tracks) they would go.
    Q_PROPERTY(double selectedClipsMoveSeconds READ GetSelectedClipsMoveSeconds NOTIFY
                   selectedClipsMoveChanged)
    Q_PROPERTY(
        int selectedClipsMoveTracks READ GetSelectedClipsMoveTracks NOTIFY selectedClipsMoveChanged)
    Q_PROPERTY(bool selectionRegionOn READ GetSelectionRegionOn WRITE SetSelectionRegionOn NOTIFY
                   selectionRegionOnChanged)
    Q_PROPERTY(quorvin::marnic::MasterSlotsViewModel* masterSlots READ GetMasterSlots CONSTANT)
    // The plug-in scan, for the effects and preferences windows.
    Q_PROPERTY(quorvin::marnic::PluginScanViewModel* pluginScan READ GetPluginScan CONSTANT)

public:
    // QML's "Project" is the one start-up made (QmlSingletonInstance).
    static ProjectViewModel* create(QQmlEngine* qml, QJSEngine* js) {
        return QmlSingletonInstance<ProjectViewModel>::Get(qml, js);
    }
    ProjectViewModel(Application& application, DovrenController& controller,
                     TolvikAudioEngine& engine, AudioPluginScanner& scanner,
                     AudioPluginLoader& loader);
    ~ProjectViewModel() override;

    // The master strip's effect slots.
    MasterSlotsViewModel* GetMasterSlots() { return &masterSlots_; }

    DovrenController& GetDataModelController() const { return controller_; }
    TolvikAudioEngine& GetAudioEngine() const { return engine_; }
    AudioPluginScanner& GetPluginScanner() const { return scanner_; }
    AudioPluginLoader& GetPluginLoader() const { return loader_; }
    morvane::session::Session& GetSession() { return session_; }
    morvane::session::EngineSync& GetEngineSync() { return session_.Sync(); }
    PluginEffectHost& GetEffectHost() { return effectHost_; }

    // The tick and the autosave timer.
    void Update();
    // How often the tick passes the levels on to the meters; 0: every tick.
    void SetMeterRefreshInterval(int milliseconds) { meterRefreshMs_ = milliseconds; }
    bool IsUnsaved() const { return unsaved_; }
    QStringList GetMissingSources() const { return missingSources_; }
    int GetMissingSourceCount() const { return static_cast<int>(missingSources_.size()); }
    Q_INVOKABLE bool isSourceMissing(const QString& source) const {
        return missingSources_.contains(source);
    }
    // How long a recording's input must stay silent before the warning.
    void SetSilentInputWarningDelay(int milliseconds) {
        transport_.SetSilentInputWarningDelay(milliseconds);
    }
    void PerformAutoSave();

    // Engine synchronisation.
    void UpdateProjectStateWithAudioEngineState();
    void UpdateRecordingSession();
    void ResetPlaybackSequence();
    void ResetPlaybackSequenceIfNeeded();
    void UpdateAppVersionChecking();
    void ReloadProject(const std::function<void()>& load);
    std::size_t GetNumberOfPendingBuffers() const { return session_.AwaitedAudioCount(); }
    // One engine notification, as the tick hands each on.
    void HandleEngineUpdate(const TolvikAudioEngineUpdate& update) {
        session_.Handle(update, *this);
    }

    // The audio device's events may come from any thread: they are stored, and the
    // tick tells QML.
    void SetAudioDeviceOpen(bool open) { session_.SetDeviceOpen(open); }
    // The device's latencies in samples, from the thread that prepares it; the
    // properties follow on the next tick.
    void SetDeviceLatencies(int input, int output) { session_.SetDeviceLatencies(input, output); }

    // Property accessors.
    QUrl GetProjectLoadPath() const { return projectLoadPath_; }
    void SetProjectLoadPath(const QUrl& url);
    int GetSamplesPerSecond() const { return samplesPerSecond_; }
    void SetSamplesPerSecond(int value);
    int GetBufferSize() const { return bufferSize_; }
    void SetBufferSize(int value);
    int GetInputLatencyInSamples() const { return inputLatencyInSamples_; }
    void SetInputLatencyInSamples(int value);
    int GetOutputLatencyInSamples() const { return outputLatencyInSamples_; }
    void SetOutputLatencyInSamples(int value);
    TransportViewModel* GetTransport() { return &transport_; }
    double GetPlayheadPositionInSeconds() const {
        return transport_.GetPlayheadPositionInSeconds();
    }
    bool GetIsPlaying() const;
    bool GetIsRecording() const;
    bool GetIsAudioDeviceOpen() const { return audioDeviceOpenShown_; }
    double GetMasterGain() const;
    MetersViewModel* GetMeters() { return &meters_; }
    LevelViewModel* GetLeveller() { return &leveller_; }
    PauseViewModel* GetPauses() { return &pauses_; }
    double GetPixelsPerSecond() const { return pixelsPerSecond_; }
    void SetPixelsPerSecond(double value);
    double GetTimelineVisibleStart() const { return timelineVisibleStart_; }
    void SetTimelineVisibleStart(double value);
    double GetTimelineVisibleEnd() const { return timelineVisibleEnd_; }
    void SetTimelineVisibleEnd(double value);
    double GetProjectViewportWidthInSeconds() const { return projectViewportWidth_; }
    void SetProjectViewportWidthInSeconds(double value);
    double GetEndOfProjectInSeconds() const;
    void SetEndOfProjectInSeconds(double value);
    ExportViewModel* GetExporter() { return &exporter_; }
    bool GetCanRedo() const { return canRedo_; }
    void SetCanRedo(bool value);
    bool GetCanUndo() const { return canUndo_; }
    void SetCanUndo(bool value);
    bool GetCanPaste() const;
    bool GetHasSelectedClips() const;
    bool GetHasSelectedChapters() const;
    bool GetSelectionRegionOn() const { return selectionRegionOn_; }
    void SetSelectionRegionOn(bool value);
    PluginScanViewModel* GetPluginScan() { return &pluginScan_; }

    // Information.
    Q_INVOKABLE bool openUrlInBrowser(const QString& url_string);

    // History.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    void RefreshUndoState();

    // Files.
    Q_INVOKABLE void saveProjectTo(const QUrl& file_url, bool update_project_load_path);
    Q_INVOKABLE quorvin::marnic::ProjectFileIOStateClass::Value loadProjectFrom(
        const QUrl& file_url);
    Q_INVOKABLE void resetProject();
    // Why the last project that could not be opened could not ("" after a success).
    Q_INVOKABLE QString lastOpenError() const { return openError_; }
    Q_INVOKABLE void cleanupAutoSave();
    Q_INVOKABLE bool hasUnsavedChanges() const;
    QString GetAutoSavePath() const;
    // Work autosaved but never saved, left by a crash or a power cut: once the
    // application has started and whenever a project opens, it is offered back
    // (unsavedWorkFound), then recovered as the project's unsaved state or removed.
    Q_INVOKABLE void checkForUnsavedWork();
    // A start without a project to open: the never-saved project's work, then
    // each recent project's work autosaved and never saved, is offered in turn;
    // recovering one opens that project with it.
    Q_INVOKABLE void offerUnsavedWorkAtStart();
    Q_INVOKABLE void recoverUnsavedWork();
    Q_INVOKABLE void discardUnsavedWork();
    // Blocks until the autosaves under way are written (tests, benchmarks).
    void WaitForAutoSave();

    // Audio files.
    Q_INVOKABLE void importAudioFile(const QUrl& file_url, int at_index, double at_start_in_sec);
    // Several files at once (a double-ender's separate recordings): each onto a new
    // track of its own, all from `at_start_in_sec` (the playhead when negative), in
    // one undo step. One file goes to the selected track, as importAudioFile.
    Q_INVOKABLE void importAudioFiles(const QList<QUrl>& file_urls, double at_start_in_sec);
    // Plays `file` wherever the missing `source` was played, and the other missing
    // files found beside it wherever theirs were: one undo step once their lengths
    // are known. A file shorter than its clips need is refused with a message. A
    // file that another track already plays is asked about first
    // (locateNeedsConfirmation); `confirmed` is the user's yes.
    Q_INVOKABLE void locateSource(const QString& source, const QUrl& file, bool confirmed = false);

    // Mixing.
    Q_INVOKABLE void setMasterGain(double gain);

    // Clips.
    Q_INVOKABLE void deleteAllSelectedClips();
    Q_INVOKABLE void deselectAllClips();
    Q_INVOKABLE void copySelectedClips();
    Q_INVOKABLE void cutSelectedClips();
    Q_INVOKABLE void pasteSelectedClips();
    // Previews a drag of the selected clips by the offsets, as far as they can go;
    // released: the preview ends.
    Q_INVOKABLE void requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                              bool released);
    double GetSelectedClipsMoveSeconds() const { return moveSeconds_; }
    int GetSelectedClipsMoveTracks() const { return moveTracks_; }
    // Splits every clip the playhead is strictly inside there (only the selected
    // ones when `selected_only`).
    Q_INVOKABLE void splitClipsAtPlayhead(bool selected_only);

    // Chapters. Every change of the chapter selection is told by
    // hasSelectedChaptersChanged, wherever it was made.
    Q_INVOKABLE void deselectChapter();
    Q_INVOKABLE void deleteSelectedChapter();

    // Update check.
    Q_INVOKABLE void startCheckingVersionProcess();
    Q_INVOKABLE void ignoreLatestAppVersion();

    // Plug-ins. A track index of -1 is the master strip.
    Q_INVOKABLE void loadPlugin(const QString& plugin_id, int track_index, int fx_slot_index);
    Q_INVOKABLE void showPluginEditor(int track_index, int fx_slot_index);
    Q_INVOKABLE void hidePluginEditor(int track_index, int fx_slot_index);
    Q_INVOKABLE void bypassPlugin(int track_index, int fx_slot_index, bool bypass);
    Q_INVOKABLE void swapPlugins(int lhs_track_index, int lhs_fx_slot_index, int rhs_track_index,
                                 int rhs_fx_slot_index);
    Q_INVOKABLE void unloadPlugin(int track_index, int fx_slot_index);
    Q_INVOKABLE void unloadAllPlugins();
    Q_INVOKABLE int getMasterTrackId() const { return -1; }
    Q_INVOKABLE int getMasterTrackIndex() const { return -1; }

Q_SIGNALS:
    void unsavedChanged();
    void missingSourcesChanged();
    void unsavedWorkFound(const QString& title, const QString& message);
    // The file chosen for the missing `source` already plays on another track.
    void locateNeedsConfirmation(const QString& source, const QUrl& file, const QString& question);
    void projectLoadPathChanged();
    void samplesPerSecondChanged();
    void bufferSizeChanged();
    void inputLatencyInSamplesChanged();
    void outputLatencyInSamplesChanged();
    void isAudioDeviceOpenChanged();
    void masterGainChanged();
    void pixelsPerSecondChanged();
    void timelineVisibleStartChanged();
    void timelineVisibleEndChanged();
    void projectViewportWidthInSecondsChanged();
    void endOfProjectInSecondsChanged();
    void canRedoChanged();
    void canUndoChanged();
    void canPasteChanged();
    void hasSelectedClipsChanged();
    void hasSelectedChaptersChanged();
    void selectionRegionOnChanged();

    void clipsUpdated(std::vector<int> clip_ids);
    void clipsWillReload(std::vector<int> track_ids);
    void clipsDidReload(std::vector<int> track_ids);
    void tracksWillReload();
    void tracksDidReload();
    void chaptersWillReload();
    void chaptersDidReload();
    void importWillStart(int index);
    void importHasStarted(int index);
    void audioBufferUpdated(QString buffer_id);
    void latestAppVersionPrompt(QString new_version, QString current_version);
    void errorMessageOccurred(QString title, QString message);
    // An audio file of the project being opened cannot be read: the user may
    // locate it.
    void sourceUnreadable(QString source, QString message);
    void promptMessageOccurred(quorvin::marnic::PromptMessageTypeClass::Value type,
                               QString message);
    void projectFilePathUpdated(QString project_file_path);
    void projectFilePathFailed(QString project_file_path);
    void loadedPluginsChanged();
    void updatePluginSlotState();
    void masterCacheUpdated();
    void pluginSwapped();
    void receivedFileOpenEvent(QUrl project_file_path);
    void trackOutputChannelsLevelChanged();
    void selectedClipsMoveChanged();

private:
    // What the session makes of the engine's updates.
    void ProjectAudioLoaded(const std::string& path) override;
    void ProjectAudioFailed(const std::string& path, const std::string& error) override;
    void ProjectAudioPlaced(double end) override;
    void ImportWillPlace(int track_index) override;
    void ImportPlaced(int track_index) override;
    void ImportRead(std::uint64_t clip_id) override;
    void TracksWillBeAdded() override;
    void TracksAdded() override;
    void SplitFailed(const std::string& path, const std::string& message) override;
    void ExportProgressed(double progress) override;
    void ExportFinished(const morvane::session::ExportResult& result) override;
    void EngineUpdated(const TolvikAudioEngineUpdate& update) override;
    // The project is about to be replaced (opened, new, recovered) / was replaced:
    // the window lets go of the old one and shows the new one.
    void BeforeReload();
    void ShowReloadedProject();
    // The files on disk (project or autosave) hold the project as it is now.
    void MarkSaved();
    std::int64_t TrackIdAtIndex(int track_index) const;
    void MovePlayheadTo(double seconds) { transport_.MoveTo(seconds); }
    void UpdateChannelLevels(bool input);
    void UpdateTrackOutputLevels();

    Application& application_;
    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    AudioPluginScanner& scanner_;
    AudioPluginLoader& loader_;
    QUrl projectLoadPath_;
    int samplesPerSecond_ = 0;
    int bufferSize_ = 0;
    int inputLatencyInSamples_ = 0;
    int outputLatencyInSamples_ = 0;
    // The last levels the track meters were told of: peak left, right, average
    // left, right per output strip.
    std::array<float, 4 * 16> trackLevels_{};
    int meterRefreshMs_ = 0;
    QStringList missingSources_;
    // The files of the recording that last stopped, as the engine names them.
    QStringList savedTakes_;
    void SetSourceMissing(const QString& path, bool missing);
    SourceRelinker relinker_{controller_};
    MetersViewModel meters_;
    PluginEffectHost effectHost_;
    morvane::session::Session session_;
    morvane::session::AutoSaver autoSaver_;
    ExportViewModel exporter_{session_, *this};
    TransportViewModel transport_{session_, *this};
    PluginScanViewModel pluginScan_{scanner_};
    MasterSlotsViewModel masterSlots_{*this};
    LevelViewModel leveller_{*this, controller_, engine_};
    PauseViewModel pauses_{*this, controller_, engine_, effectHost_};
    // Files loaded to be located: the footer reports the relink, not their loading.
    std::unordered_set<std::string> locatedFiles_;
    void FinishRelink(std::optional<SourceRelinker::Outcome> outcome);
    QString openError_;
    // Work of recent projects offered at start, the first on offer now; and
    // whether the project opening is to take its offered work without asking
    // again.
    std::vector<morvane::session::UnsavedWork> startOffers_;
    bool recoverOnOpen_ = false;
    void OfferNextAtStart();
    // "\"Show\" has changes that were autosaved at … but never saved."
    void OfferUnsavedWork(const QString& project, const QString& autosave);
    // What `unsaved` was last found to be, and the change count it was found at.
    bool unsaved_ = false;
    std::uint64_t unsavedCheckedAt_ = ~std::uint64_t{0};
    QElapsedTimer unsavedClock_;
    void RefreshUnsaved();
    // An effect's own state changed since it was last stored in the project.
    bool AnyPluginStateChanged() const;
    QElapsedTimer meterClock_;
    bool canRedo_ = false;
    bool canUndo_ = false;
    double pixelsPerSecond_ = 0.0;
    double timelineVisibleStart_ = 0.0;
    double timelineVisibleEnd_ = 0.0;
    double projectViewportWidth_ = 0.0;
    double endOfProject_ = 0.0;
    bool selectionRegionOn_ = false;
    double moveSeconds_ = 0.0;
    int moveTracks_ = 0;
    QString lastPromptedAppVersion_;
    bool audioDeviceOpenShown_ = false;
    bool audioDeviceStateAnnounced_ = false;
    bool noAudioDeviceWarningShown_ = false;
};

}  // namespace quorvin::marnic
