// SPDX-License-Identifier: GPL-3.0-or-later
#include "track_list_view_model.h"

#include "audio_plugin_loader.h"
#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"
#include "retire_later.h"
#include "tolvik.h"
#include "track_view_model.h"

namespace quorvin::marnic {

TrackListViewModel::TrackListViewModel(QObject* parent) : QAbstractListModel(parent) {}

// Rows still held in tracks_ go through the same DestroyTrackViewModels path that every rebuild
// uses.
TrackListViewModel::~TrackListViewModel() {
    DestroyTrackViewModels();
}

// The list is flat, so any valid parent has no children. The count comes from the controller, not
// from tracks_.size(); every mutation here rebuilds tracks_ before endResetModel, so the two agree
// whenever views read them.
int TrackListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetNumberOfTracks();
}

// Only TrackRole is answered. The row is checked against tracks_, so a row a view asks for beyond
// the rebuilt vector gets an empty QVariant instead of reading out of range.
QVariant TrackListViewModel::data(const QModelIndex& index, int role) const {
    if (!project_ || role != TrackRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= tracks_.size()) {
        return {};
    }
    // The row object goes out as a plain QObject pointer so that QML can read its properties; the
    // unique_ptr in tracks_ keeps owning it.
    return QVariant::fromValue(
        static_cast<QObject*>(tracks_[static_cast<std::size_t>(index.row())].get()));
}

// Delegates see their row's TrackViewModel under the name "track".
QHash<int, QByteArray> TrackListViewModel::roleNames() const {
    return {{TrackRole, "track"}};
}

// This is zero without a project. The controller's 64-bit count is narrowed to int for Qt's row
// API.
int TrackListViewModel::GetNumberOfTracks() const {
    return project_ ? static_cast<int>(dovren_controller_get_number_of_tracks(
                          &project_->GetDataModelController()))
                    : 0;
}

// Setting the same project again still drops and remakes every connection and every row object.
// Setting null leaves the list empty.
void TrackListViewModel::SetProject(ProjectViewModel* project) {
    // A list follows one project: the previous one's reloads no longer reach it.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    project_ = project;
    if (project != nullptr) {
        // Reloads, undo and redo made by the project bracket this model's reset through these two
        // slots. The plugin swap is connected so that the engine gets the track channels again.
        connections_.push_back(connect(project, &ProjectViewModel::tracksWillReload, this,
                                       &TrackListViewModel::beginTracksReset));
        connections_.push_back(connect(project, &ProjectViewModel::tracksDidReload, this,
                                       &TrackListViewModel::endTracksReset));
        connections_.push_back(connect(project, &ProjectViewModel::pluginSwapped, this,
                                       &TrackListViewModel::UpdateTrackChannelsInAudioEngine));
    }
    // The new project is announced before the reset, so bindings on project already see it while
    // the rows are being rebuilt.
    Q_EMIT projectChanged();
    // It is a full reset, not row inserts, because every TrackViewModel is replaced and none
    // survives from the old project.
    beginResetModel();
    ReloadTrackViewModels();
    endResetModel();
}

// This runs on tracksWillReload, before the model changes, so views drop their rows while tracks_
// still matches the old data.
void TrackListViewModel::beginTracksReset() {
    beginResetModel();
}

void TrackListViewModel::endTracksReset() {
    // The project sends the tracks' channels to the engine itself after a reload,
    // an undo or a redo: shown or not, they play.
    ReloadTrackViewModels();
    endResetModel();
}

// Both the destructor and each rebuild use this method, so old row objects are always released the
// same way.
void TrackListViewModel::DestroyTrackViewModels() {
    retire_later(tracks_);
}

// The method builds one TrackViewModel per controller index and passes the track id with the index
// i. For example, ids 7, 2 and 9 become rows 0, 1 and 2 with those indexes. A row keeps its index
// for engine calls, so any reorder needs a rebuild. With no project the list stays empty and the
// signal is not emitted.
void TrackListViewModel::ReloadTrackViewModels() {
    DestroyTrackViewModels();
    if (!project_)
        return;
    DovrenController& controller = project_->GetDataModelController();
    const std::uint64_t count = dovren_controller_get_number_of_tracks(&controller);
    for (std::uint64_t i = 0; i < count; ++i) {
        tracks_.push_back(std::make_unique<TrackViewModel>(
            project_, static_cast<int>(dovren_controller_get_track_id_at_index(&controller, i)),
            i));
    }
    // This is emitted after every rebuild with a project, even when the count has not changed.
    Q_EMIT numberOfTracksChanged();
}

// Without a project this is false, so the recording guards below do not block a list that has no
// project.
bool TrackListViewModel::IsRecording() const {
    return project_ && project_->GetIsRecording();
}

int TrackListViewModel::getTrackCountMax() const {
    return static_cast<int>(tolvik_get_output_channel_strip_count_max());
}

int TrackListViewModel::getPluginSlotMaxPerTrack() const {
    return static_cast<int>(tolvik_get_plugin_slot_count_max_per_output_channel());
}

// Every structural change follows the same order. The reset brackets the controller call, the rows
// are rebuilt inside it, the engine gets the new channel layout, and then undo availability is
// refreshed. A negative at_index is cast to uint64 unchanged.
void TrackListViewModel::addTrack(int at_index) {
    if (!project_)
        return;
    beginResetModel();
    const auto id = static_cast<int>(dovren_controller_add_track(
        &project_->GetDataModelController(), static_cast<std::uint64_t>(at_index)));
    ReloadTrackViewModels();
    endResetModel();
    UpdateTrackChannelsInAudioEngine();
    project_->RefreshUndoState();
    // trackAdded fires last, once the rows exist. It carries the id the controller returned and
    // the index that was asked for.
    Q_EMIT trackAdded(id, at_index);
}

// Track ids survive a swap but indexes change. Since each row and the engine channels are
// addressed by index, both are rebuilt.
void TrackListViewModel::swapTracks(int index_a, int index_b) {
    if (!project_)
        return;
    beginResetModel();
    dovren_controller_swap_tracks(&project_->GetDataModelController(),
                                  static_cast<std::uint64_t>(index_a),
                                  static_cast<std::uint64_t>(index_b));
    ReloadTrackViewModels();
    endResetModel();
    UpdateTrackChannelsInAudioEngine();
    project_->RefreshUndoState();
}

// While recording, a delete is ignored without any message.
void TrackListViewModel::deleteTrack(int at_index) {
    if (!project_ || IsRecording())
        return;
    beginResetModel();
    dovren_controller_delete_track(&project_->GetDataModelController(),
                                   static_cast<std::uint64_t>(at_index));
    ReloadTrackViewModels();
    endResetModel();
    UpdateTrackChannelsInAudioEngine();
    project_->RefreshUndoState();
}

// The name is addressed by track id, not by row. The UTF-8 copy lives in a local for the length of
// the C call. Rows read the name live, so only the matching row is told and no reset is needed.
void TrackListViewModel::changeTrackName(int track_id, const QString& name) {
    if (!project_)
        return;
    const std::string utf8 = to_utf8(name);
    dovren_controller_set_track_name(&project_->GetDataModelController(),
                                     static_cast<std::uint64_t>(track_id), utf8.c_str());
    for (const auto& track : tracks_) {
        if (track->GetTrackId() == track_id)
            Q_EMIT track->nameChanged();
    }
}

void TrackListViewModel::selectTrack(int track_id) {
    if (!project_)
        return;
    dovren_controller_select_track(&project_->GetDataModelController(),
                                   static_cast<std::uint64_t>(track_id));
    // Every row is told, because selecting one track may change what the others report as
    // selected.
    for (const auto& track : tracks_)
        Q_EMIT track->isSelectedChanged();
    project_->deselectChapter();
}

// Arming is ignored while recording. The call reads the current state and sets its opposite, so
// each call flips that one track.
void TrackListViewModel::armTrackForRecording(int track_id) {
    if (!project_ || IsRecording())
        return;
    // Each armed track records its own input: arming one leaves the others armed.
    DovrenController& controller = project_->GetDataModelController();
    const auto id = static_cast<std::uint64_t>(track_id);
    dovren_track_set_armed_for_recording(&controller, id,
                                         !dovren_track_is_armed_for_recording(&controller, id));
    for (const auto& track : tracks_)
        Q_EMIT track->isArmedForRecordingChanged();
    UpdateTrackChannelsInAudioEngine();
}

// Mute feeds the gain every track plays at, so all rows are notified and the whole channel set is
// sent again.
void TrackListViewModel::toggleMuteForTrack(int track_id) {
    if (!project_)
        return;
    dovren_track_toggle_mute(&project_->GetDataModelController(),
                             static_cast<std::uint64_t>(track_id));
    for (const auto& track : tracks_)
        Q_EMIT track->isMuteChanged();
    UpdateTrackChannelsInAudioEngine();
}

// Solo on one track changes what the other tracks play, which is why every row is notified and the
// engine is updated.
void TrackListViewModel::toggleSoloForTrack(int track_id) {
    if (!project_)
        return;
    dovren_track_toggle_solo(&project_->GetDataModelController(),
                             static_cast<std::uint64_t>(track_id));
    for (const auto& track : tracks_)
        Q_EMIT track->isSoloChanged();
    UpdateTrackChannelsInAudioEngine();
}

// Row indexes are clamped to the existing rows before they are turned into track ids. For example,
// with 4 rows, from -2 to 10 selects rows 0 to 3. A start at or past the end returns early. An end
// before the start passes an empty id list.
void TrackListViewModel::selectClips(int from_index, int to_index, double from_sec, double to_sec,
                                     SelectionStyle selection_style) {
    if (!project_ || IsRecording())
        return;
    const int rows = GetNumberOfTracks();
    if (from_index >= rows)
        return;
    const int last = std::min(to_index, rows - 1);
    const int first = std::max(from_index, 0);
    DovrenController& controller = project_->GetDataModelController();
    // The id vector belongs to the controller's allocator. It is released after the selection
    // call, on the single path through this method.
    DovrenU64Vector* ids = dovren_controller_u64_vector_create();
    for (int i = first; i <= last; ++i) {
        dovren_controller_u64_vector_add(ids, dovren_controller_get_track_id_at_index(
                                                  &controller, static_cast<std::uint64_t>(i)));
    }
    dovren_controller_select_clips(&controller, ids, static_cast<std::int64_t>(selection_style),
                                   from_sec, to_sec);
    dovren_controller_u64_vector_release(ids);
    Q_EMIT project_->clipsUpdated({});
    Q_EMIT project_->hasSelectedClipsChanged();
}

// Unlike selectClips, the indexes go to the controller without clamping, and there is no recording
// check. The clip views are bracketed by the will/did reload signals around the cut.
void TrackListViewModel::cutClipsInRegion(int from_index, int to_index, double from_sec,
                                          double to_sec) {
    if (!project_)
        return;
    Q_EMIT project_->clipsWillReload({});
    dovren_controller_cut_clips_in_region(&project_->GetDataModelController(),
                                          static_cast<std::uint64_t>(from_index),
                                          static_cast<std::uint64_t>(to_index), from_sec, to_sec);
    Q_EMIT project_->clipsDidReload({});
    Q_EMIT project_->canPasteChanged();
}

// A copy changes no clips, so no reload is signalled; only whether a paste is possible can change.
void TrackListViewModel::copyClipsInRegion(int from_index, int to_index, double from_sec,
                                           double to_sec) {
    if (!project_)
        return;
    dovren_controller_copy_clips_in_region(&project_->GetDataModelController(),
                                           static_cast<std::uint64_t>(from_index),
                                           static_cast<std::uint64_t>(to_index), from_sec, to_sec);
    Q_EMIT project_->canPasteChanged();
}

void TrackListViewModel::deleteClipsInRegion(int from_index, int to_index, double from_sec,
                                             double to_sec) {
    if (!project_)
        return;
    Q_EMIT project_->clipsWillReload({});
    dovren_controller_delete_clips_in_region(
        &project_->GetDataModelController(), static_cast<std::uint64_t>(from_index),
        static_cast<std::uint64_t>(to_index), from_sec, to_sec);
    Q_EMIT project_->clipsDidReload({});
}

// This does nothing without a project. It is also the slot for the project's pluginSwapped.
void TrackListViewModel::UpdateTrackChannelsInAudioEngine() {
    if (project_)
        project_->GetEngineSync().SendTrackChannels();
}

}  // namespace quorvin::marnic
