// SPDX-License-Identifier: GPL-3.0-or-later
// The project's lifecycle and the commands QML calls: files, recording, import
// and export, editing, the update check and the effect slots.
#include "project_view_model.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <utility>

#include "abstract_plugin_description.h"
#include "abstract_plugin_instance.h"
#include "app_files.h"
#include "app_version.h"
#include "application.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "c_strings.h"
#include "clip_walk.h"
#include "dovren.h"
#include "plugin_file_locations.h"
#include "shared_source.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

// All bits set: the mount and unmount calls leave their out-parameters at this value when there is
// nothing to load or unload, and each result is compared with it afterwards.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

}  // namespace

// The references are kept, not copied, so the application, controller, engine, scanner and loader
// must outlive this object; session_ is built on effectHost_ and autoSaver_ on session_, so those
// must exist before them.
ProjectViewModel::ProjectViewModel(Application& application, DovrenController& controller,
                                   TolvikAudioEngine& engine, AudioPluginScanner& scanner,
                                   AudioPluginLoader& loader)
    : application_(application),
      controller_(controller),
      engine_(engine),
      scanner_(scanner),
      loader_(loader),
      effectHost_(scanner, loader),
      session_(controller, engine, effectHost_),
      autoSaver_(session_) {
    // Read once so the zoom property starts in step with the model rather than at a default.
    pixelsPerSecond_ = dovren_project_get_pixels_per_second(&controller_);
    // Requests to open a file that reach the application are routed to receivedFileOpenEvent.
    connect(&application_, &Application::fileOpenEvent, this,
            &ProjectViewModel::receivedFileOpenEvent);
}

ProjectViewModel::~ProjectViewModel() = default;

// ---- properties -------------------------------------------------------------

namespace {

// A write that changes nothing emits nothing; for doubles "the same" means neither
// less nor greater.
template <class T>
bool store(T& field, T value) {
    // Only operator< is used, so any type with it works: storing 2.0 over 2.0 returns false and
    // nothing is emitted, while 2.0 over 1.5 stores and returns true.
    if (!(field < value) && !(value < field))
        return false;
    field = value;
    return true;
}

}  // namespace

void ProjectViewModel::SetProjectLoadPath(const QUrl& url) {
    // The path signal fires only for a different URL, but projectLoadPathChanged fires on every
    // call.
    if (url != projectLoadPath_)
        Q_EMIT projectFilePathUpdated(url.toLocalFile());
    projectLoadPath_ = url;
    Q_EMIT projectLoadPathChanged();
    // Compared with another file now.
    unsavedCheckedAt_ = ~std::uint64_t{0};
    // With the clock invalid, the next RefreshUnsaved tick is not throttled, and the sentinel
    // count cannot match, so it reads the new file at once.
    unsavedClock_.invalidate();
}

void ProjectViewModel::SetSamplesPerSecond(int value) {
    if (store(samplesPerSecond_, value))
        Q_EMIT samplesPerSecondChanged();
}
void ProjectViewModel::SetBufferSize(int value) {
    if (store(bufferSize_, value))
        Q_EMIT bufferSizeChanged();
}
void ProjectViewModel::SetInputLatencyInSamples(int value) {
    if (store(inputLatencyInSamples_, value))
        Q_EMIT inputLatencyInSamplesChanged();
}
void ProjectViewModel::SetOutputLatencyInSamples(int value) {
    if (store(outputLatencyInSamples_, value))
        Q_EMIT outputLatencyInSamplesChanged();
}
void ProjectViewModel::SetTimelineVisibleStart(double value) {
    if (store(timelineVisibleStart_, value))
        Q_EMIT timelineVisibleStartChanged();
}
void ProjectViewModel::SetTimelineVisibleEnd(double value) {
    if (store(timelineVisibleEnd_, value))
        Q_EMIT timelineVisibleEndChanged();
}
void ProjectViewModel::SetProjectViewportWidthInSeconds(double value) {
    // The viewport width also feeds GetEndOfProjectInSeconds, so both notifications go out
    // together.
    if (!store(projectViewportWidth_, value))
        return;
    Q_EMIT projectViewportWidthInSecondsChanged();
    Q_EMIT endOfProjectInSecondsChanged();
}
double ProjectViewModel::GetEndOfProjectInSeconds() const {
    // With no content the scroll extent is the viewport; otherwise five seconds of space follow
    // the content, e.g. viewport 60 and end 70 give 75, while end 20 gives 60.
    if (endOfProject_ == 0.0)
        return projectViewportWidth_;
    return std::max(projectViewportWidth_, endOfProject_ + 5.0);
}
void ProjectViewModel::SetEndOfProjectInSeconds(double value) {
    // The end only grows: an equal or smaller value is ignored, so the extent does not shrink
    // during this session when content is removed.
    if (!(value > endOfProject_))
        return;
    endOfProject_ = value;
    Q_EMIT endOfProjectInSecondsChanged();
}
void ProjectViewModel::SetCanRedo(bool value) {
    if (store(canRedo_, value))
        Q_EMIT canRedoChanged();
}
void ProjectViewModel::SetCanUndo(bool value) {
    if (store(canUndo_, value))
        Q_EMIT canUndoChanged();
}
void ProjectViewModel::SetSelectionRegionOn(bool value) {
    if (store(selectionRegionOn_, value))
        Q_EMIT selectionRegionOnChanged();
}

void ProjectViewModel::SetPixelsPerSecond(double value) {
    // The model keeps a 32-bit zoom and clamps it; the answer is what counts.
    pixelsPerSecond_ =
        dovren_controller_set_pixels_per_second(&controller_, static_cast<float>(value));
    // Emitted even when clamping leaves the zoom where it was, so bindings always re-read the
    // answer.
    Q_EMIT pixelsPerSecondChanged();
}

bool ProjectViewModel::GetIsPlaying() const {
    // Playing, recording, gain, clipboard and selection state are read live on each call; nothing
    // here caches them.
    return tolvik_audio_engine_is_playing(&engine_);
}
bool ProjectViewModel::GetIsRecording() const {
    return tolvik_audio_engine_is_recording(&engine_);
}
double ProjectViewModel::GetMasterGain() const {
    return dovren_project_get_master_gain(&controller_);
}
bool ProjectViewModel::GetCanPaste() const {
    return dovren_controller_can_paste(&controller_);
}
bool ProjectViewModel::GetHasSelectedClips() const {
    return dovren_controller_has_selected_clips(&controller_);
}
bool ProjectViewModel::GetHasSelectedChapters() const {
    return dovren_controller_has_selected_chapters(&controller_);
}

// ---- information --------------------------------------------------------------

bool ProjectViewModel::openUrlInBrowser(const QString& url_string) {
    // True only when the desktop could open the URL; the string is handed over as a QUrl
    // unchanged.
    return QDesktopServices::openUrl(QUrl(url_string));
}

// ---- history ----------------------------------------------------------------

void ProjectViewModel::RefreshUndoState() {
    // Each setter emits only when its flag flips, so calling this after any edit is cheap.
    SetCanRedo(dovren_controller_can_redo(&controller_));
    SetCanUndo(dovren_controller_can_undo(&controller_));
}

void ProjectViewModel::undo() {
    // History is locked while recording.
    if (GetIsRecording())
        return;
    // The Will signals must precede the model change so the QML models drop their rows before the
    // data changes under them; the Did signals after it make them rebuild.
    Q_EMIT chaptersWillReload();
    Q_EMIT tracksWillReload();
    Q_EMIT clipsWillReload({});
    session_.Undo();
    Q_EMIT chaptersDidReload();
    Q_EMIT tracksDidReload();
    Q_EMIT clipsDidReload({});
    // One step was consumed or restored, so both flags may change.
    RefreshUndoState();
}

void ProjectViewModel::redo() {
    // Same bracketing and order as undo.
    if (GetIsRecording())
        return;
    Q_EMIT chaptersWillReload();
    Q_EMIT tracksWillReload();
    Q_EMIT clipsWillReload({});
    session_.Redo();
    Q_EMIT chaptersDidReload();
    Q_EMIT tracksDidReload();
    Q_EMIT clipsDidReload({});
    RefreshUndoState();
}

// ---- files ------------------------------------------------------------------

bool ProjectViewModel::hasUnsavedChanges() const {
    // Compares the current model with the file at the load path; an untitled project passes an
    // empty path.
    return session_.HasUnsavedChanges(to_utf8(projectLoadPath_.toLocalFile()));
}

void ProjectViewModel::MarkSaved() {
    autoSaver_.MarkSaved();
    // The file and the project are the same now: asked again at the next tick.
    unsavedCheckedAt_ = ~std::uint64_t{0};
    unsavedClock_.invalidate();
}

void ProjectViewModel::RefreshUnsaved() {
    // Comparing with the file reads it: not more than twice a second, and only
    // after an edit; a plug-in's own state change shows without reading.
    if (unsavedClock_.isValid() && unsavedClock_.elapsed() < 500)
        return;
    unsavedClock_.start();
    const std::uint64_t count = dovren_controller_get_change_count(&controller_);
    bool unsaved = unsaved_;
    // A new change count means an edit since the last check: only then is the file read. Unchanged
    // and clean, the effect host is asked whether a plug-in altered its own state; unchanged and
    // already unsaved, the flag simply stays set.
    if (count != unsavedCheckedAt_) {
        unsavedCheckedAt_ = count;
        unsaved = hasUnsavedChanges();
    } else if (!unsaved_) {
        unsaved = effectHost_.AnyStateChanged();
    }
    // unsavedChanged fires only on a flip.
    if (unsaved != unsaved_) {
        unsaved_ = unsaved;
        Q_EMIT unsavedChanged();
    }
}

void ProjectViewModel::saveProjectTo(const QUrl& file_url, bool update_project_load_path) {
    const QString path = file_url.toLocalFile();
    // On failure the load path, autosave and unsaved flag are left as they were.
    if (!session_.Save(to_utf8(path))) {
        Q_EMIT projectFilePathFailed(path);
        Q_EMIT errorMessageOccurred(
            QStringLiteral("Save Project Error"),
            QStringLiteral("An error occurred when saving project '%1'.").arg(path));
        return;
    }
    // Runs before the load path changes, so the autosave removed is the one beside the project as
    // it was known until now; a copy saved elsewhere also removes it.
    cleanupAutoSave();
    if (update_project_load_path) {
        // Only a real "Save As" adopts the new file and clears the unsaved state; a copy leaves
        // the open project unchanged.
        SetProjectLoadPath(file_url);
        MarkSaved();
    }
    Q_EMIT promptMessageOccurred(PromptMessageType::TransientInfo,
                                 QStringLiteral("Project saved to '%1'.").arg(path));
}

ProjectFileIOState ProjectViewModel::loadProjectFrom(const QUrl& file_url) {
    const QString path = file_url.toLocalFile();
    const morvane::session::OpenResult opened =
        session_.Open(to_utf8(path), [this] { BeforeReload(); });
    // Kept on success too, when it may be empty.
    openError_ = QString::fromStdString(opened.error);
    if (!opened.opened) {
        Q_EMIT projectFilePathFailed(path);
        // The model's own state value is cast straight to ProjectFileIOState, so the two
        // enumerations must keep the same values.
        return static_cast<ProjectFileIOState>(opened.state);
    }
    ShowReloadedProject();
    // The load path must be set before checkForUnsavedWork, which derives the autosave beside it
    // from that path.
    SetProjectLoadPath(file_url);
    MarkSaved();
    checkForUnsavedWork();
    return static_cast<ProjectFileIOState>(opened.state);
}

void ProjectViewModel::resetProject() {
    // ReloadProject wraps the reset so the views reload around it; the empty path that follows
    // makes the project untitled.
    ReloadProject([&] { dovren_controller_reset_project(&controller_); });
    SetProjectLoadPath(QUrl());
    MarkSaved();
}

QString ProjectViewModel::GetAutoSavePath() const {
    // Untitled projects share the autosave derived from the empty path.
    return auto_save_path_for(projectLoadPath_.toLocalFile());
}

// Only a snapshot is taken here: the file is serialised and written on the
// autosave's own thread, so a large project costs the window a copy of its model.
void ProjectViewModel::PerformAutoSave() {
    autoSaver_.Save(to_utf8(GetAutoSavePath()));
}

void ProjectViewModel::cleanupAutoSave() {
    autoSaver_.Remove(to_utf8(GetAutoSavePath()));
}

void ProjectViewModel::WaitForAutoSave() {
    // Blocks until the autosaver's pending write has finished.
    autoSaver_.Wait();
}

void ProjectViewModel::checkForUnsavedWork() {
    const QString autosave = GetAutoSavePath();
    const QString project = projectLoadPath_.toLocalFile();
    // Nothing happens unless an autosave beside this project holds work never saved.
    if (!autoSaver_.FindUnsavedWork(to_utf8(autosave), to_utf8(project)))
        return;
    // A recent project's work chosen at start: asked once, not again on opening.
    if (std::exchange(recoverOnOpen_, false))
        return recoverUnsavedWork();
    OfferUnsavedWork(project, autosave);
}

void ProjectViewModel::OfferUnsavedWork(const QString& project, const QString& autosave) {
    // completeBaseName drops only the last suffix: "song.v2.mrn" is shown as "song.v2".
    const QString name = project.isEmpty() ? QStringLiteral("Untitled Project")
                                           : QFileInfo(project).completeBaseName();
    Q_EMIT unsavedWorkFound(
        QStringLiteral("Recover Unsaved Work"),
        QStringLiteral("\"%1\" has changes that were autosaved at %2 but never saved.\n"
                       "Would you like to recover them?")
            .arg(name, QFileInfo(autosave).lastModified().toString(
                           QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
}

void ProjectViewModel::offerUnsavedWorkAtStart() {
    std::vector<std::string> recent;
    const std::uint64_t count = dovren_recent_files_number_of_entries(&controller_);
    for (std::uint64_t i = 0; i < count; ++i)
        recent.push_back(to_utf8(q_string_from_owning_c_string(
            dovren_recent_files_copy_entry_at_index(&controller_, i), &dovren_c_string_release)));
    // Autosaves found beside recent projects form a queue offered one at a time.
    startOffers_ = morvane::session::FindUnsavedWorkBeside(recent);
    checkForUnsavedWork();
    // The current project's own offer comes first; the queue is shown only when that found
    // nothing, so two dialogs never stack.
    if (autoSaver_.Offered().empty())
        OfferNextAtStart();
}

void ProjectViewModel::OfferNextAtStart() {
    // The front entry stays queued until it is recovered or discarded.
    if (startOffers_.empty())
        return;
    const morvane::session::UnsavedWork& work = startOffers_.front();
    OfferUnsavedWork(QString::fromStdString(work.project), QString::fromStdString(work.autosave));
}

void ProjectViewModel::recoverUnsavedWork() {
    // No offer from the autosaver while the queue has entries means the dialog was about a recent
    // project.
    if (autoSaver_.Offered().empty() && !startOffers_.empty()) {
        // The project opens with its work, as it would have been had it not crashed.
        const QUrl project =
            QUrl::fromLocalFile(QString::fromStdString(startOffers_.front().project));
        // Accepting one start offer drops the rest of the queue.
        startOffers_.clear();
        // The flag makes checkForUnsavedWork, reached inside loadProjectFrom, recover at once
        // instead of asking again.
        recoverOnOpen_ = true;
        const ProjectFileIOState state = loadProjectFrom(project);
        // Cleared whether or not the open consumed it.
        recoverOnOpen_ = false;
        if (state != ProjectFileIOState::Success) {
            Q_EMIT errorMessageOccurred(
                QStringLiteral("Recover Unsaved Work"),
                QStringLiteral("'%1' could not be opened, so its unsaved work was not recovered. "
                               "The work is kept beside it.")
                    .arg(project.toLocalFile()));
        }
        return;
    }
    // The offer belonged to the autosaver, so any start-time queue is dropped.
    startOffers_.clear();
    const QString autosave = QString::fromStdString(autoSaver_.Offered());
    // The autosave becomes the project's unsaved state: the title, the load path and
    // "Save" stay the real project's.
    switch (autoSaver_.Recover([this] { BeforeReload(); })) {
        case morvane::session::AutoSaver::Recovery::NothingOffered:
            // Nothing was replaced, so the views are left alone.
            return;
        case morvane::session::AutoSaver::Recovery::Unreadable:
            ShowReloadedProject();
            // Never removed: it may be the only copy of that work.
            Q_EMIT errorMessageOccurred(
                QStringLiteral("Recover Unsaved Work"),
                QStringLiteral("The unsaved work in '%1' could not be read. The file is kept.")
                    .arg(autosave));
            return;
        case morvane::session::AutoSaver::Recovery::Recovered:
            ShowReloadedProject();
            // The autosave on disk holds what is shown now.
            MarkSaved();
            return;
    }
}

void ProjectViewModel::discardUnsavedWork() {
    // A start offer's autosave is deleted from disk and removed from the queue; otherwise the
    // autosaver drops its own offer.
    if (autoSaver_.Offered().empty() && !startOffers_.empty()) {
        QFile::remove(QString::fromStdString(startOffers_.front().autosave));
        startOffers_.erase(startOffers_.begin());
    } else {
        autoSaver_.Discard();
    }
    // Shows the next queued offer, if any, so discarding chains through the recent projects.
    OfferNextAtStart();
}

// ---- audio files ------------------------------------------------------------

void ProjectViewModel::importAudioFile(const QUrl& file_url, int at_index, double at_start_in_sec) {
    // Imports are refused while recording.
    if (GetIsRecording())
        return;
    // A negative index means the selected track, and a negative start means the playhead: index −1
    // with the playhead at 12.5 s imports onto the selected track at 12.5 s.
    const int track =
        at_index >= 0 ? at_index
                      : static_cast<int>(dovren_controller_index_of_selected_track(&controller_));
    const std::string path = to_utf8(file_url.toLocalFile());
    // A poly file's channels are written beside the takes: that folder is the
    // user's own for audio this application makes.
    if (!session_.Import(
            path, track,
            at_start_in_sec >= 0.0 ? at_start_in_sec : transport_.GetPlayheadPositionInSeconds(),
            to_utf8(recordings_folder_path())))
        return;
    const QString name = file_url.fileName(QUrl::FullyDecoded);
    // Zero means an ordinary file; four channels give "Importing 'x.wav' as 4 tracks...".
    const std::size_t channels = morvane::session::PolyChannelCount(path);
    Q_EMIT promptMessageOccurred(
        PromptMessageType::Info,
        channels > 0 ? QStringLiteral("Importing '%1' as %2 tracks...").arg(name).arg(channels)
                     : QStringLiteral("Importing '%1'...").arg(name));
}

void ProjectViewModel::importAudioFiles(const QList<QUrl>& file_urls, double at_start_in_sec) {
    // A single file goes to the selected track, not onto a new one.
    if (file_urls.size() == 1)
        return importAudioFile(file_urls.front(), -1, at_start_in_sec);
    // Checked after the single-file case, which makes its own recording check.
    if (GetIsRecording() || file_urls.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : file_urls)
        paths.push_back(to_utf8(url.toLocalFile()));
    const double start =
        at_start_in_sec >= 0.0 ? at_start_in_sec : transport_.GetPlayheadPositionInSeconds();
    if (!session_.ImportOntoNewTracks(paths, start, to_utf8(recordings_folder_path())))
        return;
    Q_EMIT promptMessageOccurred(
        PromptMessageType::Info,
        QStringLiteral("Importing %1 files onto new tracks...").arg(file_urls.size()));
}

void ProjectViewModel::locateSource(const QString& source, const QUrl& file, bool confirmed) {
    // Only local files can stand in for a missing source.
    if (GetIsRecording() || !file.isLocalFile())
        return;
    const std::string missing = to_utf8(source);
    const std::string path = to_utf8(file.toLocalFile());
    // Another track's take, chosen by mistake (the same length, the same folder),
    // would give this track that voice without a word.
    if (!confirmed) {
        // The first call asks QML for confirmation; QML calls again with confirmed set to go
        // ahead.
        if (const auto shared = morvane::session::TrackAlreadyPlaying(controller_, missing, path)) {
            Q_EMIT locateNeedsConfirmation(
                source, file,
                QStringLiteral("'%1' already plays on %2. Use it for %3 too?")
                    .arg(QFileInfo(file.toLocalFile()).fileName(),
                         QString::fromStdString(shared->playing_track),
                         QString::fromStdString(shared->missing_track)));
            return;
        }
    }
    if (path == missing) {
        // The file is back where it was: load it as the project's own.
        session_.ReloadProjectAudio(path);
        return;
    }
    // The other missing sources are handed to the relinker as well, and each path it returns is
    // recorded in locatedFiles_ and loaded into an engine buffer.
    std::vector<std::string> others;
    for (const QString& other : missingSources_)
        others.push_back(to_utf8(other));
    for (const std::string& wanted : relinker_.Locate(missing, path, others)) {
        locatedFiles_.insert(wanted);
        tolvik_audio_engine_create_buffer_from_file(&engine_, wanted.c_str());
    }
}

// ---- mixing and clips -------------------------------------------------------

void ProjectViewModel::setMasterGain(double gain) {
    session_.SetMasterGain(gain);
    // Emitted on every call, even when the gain is unchanged.
    Q_EMIT masterGainChanged();
}

void ProjectViewModel::deleteAllSelectedClips() {
    if (GetIsRecording())
        return;
    // Deleting removes rows, so it is bracketed like a reload.
    Q_EMIT clipsWillReload({});
    dovren_controller_delete_all_selected_clips(&controller_);
    Q_EMIT clipsDidReload({});
    // The deleted clips were the selection, so it is now empty.
    Q_EMIT hasSelectedClipsChanged();
    RefreshUndoState();
}

void ProjectViewModel::deselectAllClips() {
    dovren_controller_deselect_all_clips(&controller_);
    // No clips are added or removed, so an update rather than a reload is enough.
    Q_EMIT clipsUpdated({});
    Q_EMIT hasSelectedClipsChanged();
}

void ProjectViewModel::copySelectedClips() {
    if (GetIsRecording())
        return;
    // False keeps the clips in place; cut passes true and is bracketed as a reload because clips
    // leave their tracks.
    dovren_controller_copy_clips_to_clipboard(&controller_, false);
    Q_EMIT canPasteChanged();
}

void ProjectViewModel::cutSelectedClips() {
    if (GetIsRecording())
        return;
    Q_EMIT clipsWillReload({});
    dovren_controller_copy_clips_to_clipboard(&controller_, true);
    Q_EMIT clipsDidReload({});
    Q_EMIT canPasteChanged();
}

void ProjectViewModel::pasteSelectedClips() {
    if (GetIsRecording())
        return;
    // Read before pasting: the paste goes to the playhead, and the returned length moves the
    // playhead past it.
    const double position = transport_.GetPlayheadPositionInSeconds();
    Q_EMIT clipsWillReload({});
    const double length = dovren_controller_paste_clips_to_track(&controller_, position);
    Q_EMIT clipsDidReload({});
    // The pasted clips are the selection: Copy, Cut and Delete act on them.
    Q_EMIT hasSelectedClipsChanged();
    if (!GetIsPlaying() && !GetIsRecording())
        MovePlayheadTo(position + length);
}

void ProjectViewModel::requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                                bool released) {
    if (GetIsRecording())
        return;
    // On release both offsets drop to zero; while dragging the model answers the offsets it
    // applies.
    const double seconds =
        released ? 0.0 : dovren_controller_shift_clip_offset_in_time(&controller_, offset_in_sec);
    const int tracks = released ? 0
                                : static_cast<int>(dovren_controller_shift_clip_offset_in_index(
                                      &controller_, offset_in_index));
    // The signal fires only when either offset changes.
    if (seconds == moveSeconds_ && tracks == moveTracks_)
        return;
    moveSeconds_ = seconds;
    moveTracks_ = tracks;
    Q_EMIT selectedClipsMoveChanged();
}

void ProjectViewModel::splitClipsAtPlayhead(bool selected_only) {
    if (GetIsRecording())
        return;
    const double playhead = transport_.GetPlayheadPositionInSeconds();
    std::vector<std::uint64_t> clips;
    // Clips are collected first and cut afterwards, so cutting does not disturb the walk over
    // them.
    morvane::session::ForEachClip(controller_, [&](std::uint64_t, std::uint64_t clip) {
        const DovrenAudioRegion region = dovren_clip_get_track_region(&controller_, clip);
        if ((!selected_only || dovren_clip_is_selected(&controller_, clip)) &&
            playhead > region.from && playhead < region.to)
            clips.push_back(clip);
    });
    // With nothing under the playhead no reload or history change is signalled.
    if (clips.empty())
        return;
    Q_EMIT clipsWillReload({});
    for (const std::uint64_t clip : clips)
        dovren_controller_cut_clip_by_region(&controller_, clip, playhead, playhead);
    Q_EMIT clipsDidReload({});
    RefreshUndoState();
}

// ---- chapters -----------------------------------------------------------------

void ProjectViewModel::deselectChapter() {
    // Emits only when a selection existed.
    if (!dovren_controller_has_selected_chapters(&controller_))
        return;
    dovren_controller_deselect_chapter(&controller_);
    Q_EMIT hasSelectedChaptersChanged();
}

void ProjectViewModel::deleteSelectedChapter() {
    const std::uint64_t count = dovren_controller_get_number_of_chapters(&controller_);
    // Only the first selected chapter found is deleted; with none selected nothing is emitted.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t chapter = dovren_controller_get_chapter_id_at_index(&controller_, i);
        if (dovren_chapter_is_selected(&controller_, chapter)) {
            Q_EMIT chaptersWillReload();
            dovren_controller_delete_chapter(&controller_, chapter);
            Q_EMIT chaptersDidReload();
            Q_EMIT hasSelectedChaptersChanged();
            RefreshUndoState();
            return;
        }
    }
}

// ---- update check -------------------------------------------------------------

void ProjectViewModel::startCheckingVersionProcess() {
    const std::string config = to_utf8(update_check_config_path());
    // Starts the check with the config path; UpdateAppVersionChecking then polls for its result.
    dovren_controller_start_check_version_process(&controller_, config.c_str(), kAppVersion,
                                                  kAppBuild);
}

void ProjectViewModel::UpdateAppVersionChecking() {
    // Once a version has been prompted, polling stops for the rest of the session.
    if (!lastPromptedAppVersion_.isEmpty())
        return;
    // Lets the model advance its pending work before asking; the returned string is owned and
    // released after conversion.
    dovren_controller_update(&controller_);
    const QString version = q_string_from_owning_c_string(
        dovren_controller_get_prompt_app_version(&controller_), &dovren_c_string_release);
    if (!version.isEmpty() && version != lastPromptedAppVersion_) {
        lastPromptedAppVersion_ = version;
        Q_EMIT latestAppVersionPrompt(version, QString::fromLatin1(kAppVersion));
    }
}

void ProjectViewModel::ignoreLatestAppVersion() {
    const std::string config = to_utf8(update_check_config_path());
    // The choice is written to the same config the check reads.
    dovren_controller_ignore_latest_app_version(&controller_, config.c_str());
}

// ---- plug-ins -----------------------------------------------------------------

std::int64_t ProjectViewModel::TrackIdAtIndex(int track_index) const {
    // The model answers -1 for every index outside the track list: -1 is the master.
    return static_cast<std::int64_t>(dovren_controller_get_track_id_at_index(
        &controller_, static_cast<std::uint64_t>(track_index)));
}

void ProjectViewModel::loadPlugin(const QString& plugin_id, int track_index, int fx_slot_index) {
    // An unknown id does nothing.
    const std::shared_ptr<AbstractPluginDescription> description =
        scanner_.GetPluginDescriptionById(to_utf8(plugin_id));
    if (!description)
        return;
    // The instance matches the engine's current sample rate, master output channel count and
    // buffer size.
    std::shared_ptr<AbstractPluginInstance> instance = description->CreatePluginInstance(
        loader_, tolvik_audio_engine_get_sample_rate(&engine_),
        tolvik_audio_engine_get_master_output_channel_count(&engine_),
        static_cast<int>(tolvik_audio_engine_get_buffer_size(&engine_)));
    if (!instance)
        return;
    instance->ShowEditor();
    // The state captured right after creation is what the model stores in the slot.
    const std::vector<std::uint8_t> state = instance->GetPluginState();
    const std::string id = description->GetPortableId();
    const std::string name = description->GetName();
    std::uint64_t to_load = kNone;
    std::uint64_t to_unload = kNone;
    // The model reports which loader entry to load and which to unload; either stays kNone when
    // not needed.
    dovren_controller_mount_plugin(&controller_, TrackIdAtIndex(track_index),
                                   static_cast<std::uint64_t>(fx_slot_index), id.c_str(),
                                   name.c_str(), state.data(), state.size(), &to_load, &to_unload);
    // The engine gets a raw pointer; effectHost_ keeps the shared pointer, which keeps the
    // instance alive.
    tolvik_audio_engine_mount_plugin_at_slot(
        &engine_, track_index, static_cast<std::size_t>(fx_slot_index), instance.get());
    effectHost_.KeepMounted(instance);
    // The replaced entry is unloaded before the new one is loaded.
    if (to_unload != kNone)
        loader_.UnloadPlugin(to_unload);
    if (to_load != kNone)
        loader_.LoadPlugin(to_load, instance);
    Q_EMIT loadedPluginsChanged();
}

void ProjectViewModel::showPluginEditor(int track_index, int fx_slot_index) {
    const std::uint64_t slot = dovren_controller_get_plugin_slot_id(
        &controller_, TrackIdAtIndex(track_index), static_cast<std::uint64_t>(fx_slot_index));
    // Nothing happens when the loader holds no instance for that slot.
    if (AbstractPluginInstance* instance = loader_.GetLoadedPlugin(slot))
        instance->ShowEditor();
}

void ProjectViewModel::hidePluginEditor(int track_index, int fx_slot_index) {
    const std::uint64_t slot = dovren_controller_get_plugin_slot_id(
        &controller_, TrackIdAtIndex(track_index), static_cast<std::uint64_t>(fx_slot_index));
    if (AbstractPluginInstance* instance = loader_.GetLoadedPlugin(slot))
        instance->CloseEditor();
}

void ProjectViewModel::bypassPlugin(int track_index, int fx_slot_index, bool bypass) {
    const std::uint64_t slot = dovren_controller_get_plugin_slot_id(
        &controller_, TrackIdAtIndex(track_index), static_cast<std::uint64_t>(fx_slot_index));
    // Model and engine are both updated so the saved project and the audio agree.
    dovren_controller_set_is_plugin_bypassed(&controller_, slot, bypass);
    tolvik_audio_engine_bypass_plugin_at_slot(&engine_, track_index,
                                              static_cast<std::size_t>(fx_slot_index), bypass);
}

void ProjectViewModel::swapPlugins(int lhs_track_index, int lhs_fx_slot_index, int rhs_track_index,
                                   int rhs_fx_slot_index) {
    // Only the model is changed here; pluginSwapped is emitted afterwards.
    dovren_controller_swap_plugins(&controller_, TrackIdAtIndex(lhs_track_index),
                                   static_cast<std::uint64_t>(lhs_fx_slot_index),
                                   TrackIdAtIndex(rhs_track_index),
                                   static_cast<std::uint64_t>(rhs_fx_slot_index));
    Q_EMIT pluginSwapped();
}

void ProjectViewModel::unloadPlugin(int track_index, int fx_slot_index) {
    // The model reports the removed entry; the loader and then the engine are updated after it.
    std::uint64_t removed = kNone;
    dovren_controller_unmount_plugin(&controller_, TrackIdAtIndex(track_index),
                                     static_cast<std::uint64_t>(fx_slot_index), &removed);
    loader_.UnloadPlugin(removed);
    tolvik_audio_engine_unmount_plugin_at_slot(&engine_, track_index,
                                               static_cast<std::size_t>(fx_slot_index));
    Q_EMIT loadedPluginsChanged();
}

void ProjectViewModel::unloadAllPlugins() {
    // The session removes every effect at once; one signal covers them all.
    session_.UnloadAllEffects();
    Q_EMIT loadedPluginsChanged();
}

}  // namespace quorvin::marnic
