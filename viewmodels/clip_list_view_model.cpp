// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_list_view_model.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "clip_gain_scale.h"
#include "clip_view_model.h"
#include "dovren.h"
#include "project_view_model.h"
#include "retire_later.h"

namespace quorvin::marnic {

namespace {

// A trim that leaves less than this much of a clip is refused.
constexpr double kShortestClipSeconds = 0.0005;

}  // namespace

ClipListViewModel::ClipListViewModel(QObject* parent) : QAbstractListModel(parent) {
    clipIndexById_.max_load_factor(1.0f);
}

ClipListViewModel::~ClipListViewModel() = default;

int ClipListViewModel::rowCount(const QModelIndex& parent) const {
    // The rows this list holds, which follow the model only once an edit is done.
    return parent.isValid() ? 0 : static_cast<int>(clips_.size());
}

QVariant ClipListViewModel::data(const QModelIndex& index, int role) const {
    if (role != ClipRole || !index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= clips_.size()) {
        return {};
    }
    return QVariant::fromValue(
        static_cast<QObject*>(clips_[static_cast<std::size_t>(index.row())].get()));
}

QHash<int, QByteArray> ClipListViewModel::roleNames() const {
    return {{ClipRole, "clip"}};
}

int ClipListViewModel::GetNumberOfClips() const {
    if (!project_ || trackId_ < 0)
        return 0;
    return static_cast<int>(dovren_controller_get_number_of_clips(
        &project_->GetDataModelController(), static_cast<std::uint64_t>(trackId_)));
}

void ClipListViewModel::SetProject(ProjectViewModel* project) {
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    project_ = project;
    if (project != nullptr) {
        connections_.push_back(connect(project, &ProjectViewModel::clipsUpdated, this,
                                       &ClipListViewModel::updateAllClips));
        connections_.push_back(connect(project, &ProjectViewModel::clipsWillReload, this,
                                       &ClipListViewModel::willReloadClips));
        connections_.push_back(connect(project, &ProjectViewModel::clipsDidReload, this,
                                       &ClipListViewModel::didReloadClips));
        // One connection per lane rather than one per clip item: the engine
        // reports buffers often, and only the clips of that buffer care.
        connections_.push_back(connect(
            project, &ProjectViewModel::audioBufferUpdated, this, [this](const QString& buffer_id) {
                const auto rows = rowsBySource_.constFind(buffer_id);
                if (rows == rowsBySource_.cend())
                    return;
                for (const int row : *rows)
                    Q_EMIT clips_[static_cast<std::size_t>(row)]->audioUpdated();
            }));
    }
    Q_EMIT projectChanged();
    if (trackId_ >= 0) {
        beginResetModel();
        ReloadClipViewModels();
        endResetModel();
    }
}

void ClipListViewModel::SetTrackId(int track_id) {
    trackId_ = track_id;
    Q_EMIT trackIdChanged();
    if (project_) {
        beginResetModel();
        ReloadClipViewModels();
        endResetModel();
    }
}

void ClipListViewModel::ReloadClipViewModels() {
    if (!project_ || trackId_ < 0)
        return;
    retire_later(clips_);
    clipIndexById_.clear();
    rowsBySource_.clear();
    DovrenController& controller = project_->GetDataModelController();
    const auto track = static_cast<std::uint64_t>(trackId_);
    const std::uint64_t count = dovren_controller_get_number_of_clips(&controller, track);
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto id =
            static_cast<int>(dovren_controller_get_clip_id_at_index(&controller, track, i));
        clips_.push_back(std::make_unique<ClipViewModel>(controller, id));
        clipIndexById_[id] = static_cast<int>(i);
        rowsBySource_[clips_.back()->GetSourceAudioId()].push_back(static_cast<int>(i));
    }
    Q_EMIT numberOfClipsChanged();
}

void ClipListViewModel::beginClipsReset() {
    beginResetModel();
}

void ClipListViewModel::endClipsReset() {
    ReloadClipViewModels();
    endResetModel();
}

bool ClipListViewModel::Concerns(const std::vector<int>& track_ids) const {
    return track_ids.empty() ||
           std::find(track_ids.begin(), track_ids.end(), trackId_) != track_ids.end();
}

void ClipListViewModel::willReloadClips(std::vector<int> /*track_ids*/) {
    // Nothing yet: the rows follow the edit once it is done (clip view models read
    // the model by id, so they stay safe to read in between).
}

void ClipListViewModel::didReloadClips(std::vector<int> track_ids) {
    if (Concerns(track_ids))
        SyncClipViewModels();
}

// Brings the rows in line with the track's clips by removing, inserting and
// refreshing rows rather than resetting the list: an edit of a few clips then
// recreates the items of those clips only, not those of every clip in every lane.
void ClipListViewModel::SyncClipViewModels() {
    if (!project_ || trackId_ < 0)
        return;
    DovrenController& controller = project_->GetDataModelController();
    const auto track = static_cast<std::uint64_t>(trackId_);
    const std::uint64_t count = dovren_controller_get_number_of_clips(&controller, track);
    std::vector<int> ids;
    ids.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
        ids.push_back(
            static_cast<int>(dovren_controller_get_clip_id_at_index(&controller, track, i)));
    // Most edits leave most lanes' clips as they were: then the rows only refresh.
    const bool same_rows =
        ids.size() == clips_.size() &&
        std::equal(ids.begin(), ids.end(), clips_.begin(),
                   [](int id, const auto& clip) { return clip->GetClipId() == id; });
    if (same_rows) {
        RefreshRows();
        return;
    }
    const std::unordered_set<int> wanted(ids.begin(), ids.end());
    const int old_count = static_cast<int>(clips_.size());

    // Rows of clips gone from the track, the last first so the rows stay valid.
    for (int row = static_cast<int>(clips_.size()) - 1; row >= 0; --row) {
        if (wanted.count(clips_[static_cast<std::size_t>(row)]->GetClipId()) > 0)
            continue;
        beginRemoveRows({}, row, row);
        clips_[static_cast<std::size_t>(row)].release()->deleteLater();
        clips_.erase(clips_.begin() + row);
        endRemoveRows();
    }
    // Every row left is a clip still on the track: walk the track's order, keeping
    // rows already in place and inserting the rest (a clip out of order leaves its
    // row and comes back in its place).
    for (std::size_t row = 0; row < ids.size(); ++row) {
        const int id = ids[row];
        if (row < clips_.size() && clips_[row]->GetClipId() == id)
            continue;
        const auto later =
            std::find_if(clips_.begin() + static_cast<std::ptrdiff_t>(row), clips_.end(),
                         [id](const auto& clip) { return clip->GetClipId() == id; });
        if (later != clips_.end()) {
            const int from = static_cast<int>(later - clips_.begin());
            beginRemoveRows({}, from, from);
            later->release()->deleteLater();
            clips_.erase(later);
            endRemoveRows();
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
        clips_.insert(clips_.begin() + static_cast<std::ptrdiff_t>(row),
                      std::make_unique<ClipViewModel>(controller, id));
        endInsertRows();
    }
    clipIndexById_.clear();
    rowsBySource_.clear();
    for (std::size_t row = 0; row < clips_.size(); ++row) {
        clipIndexById_[clips_[row]->GetClipId()] = static_cast<int>(row);
        rowsBySource_[clips_[row]->GetSourceAudioId()].push_back(static_cast<int>(row));
    }
    RefreshRows();
    if (static_cast<int>(clips_.size()) != old_count)
        Q_EMIT numberOfClipsChanged();
}

void ClipListViewModel::RefreshRows() {
    for (std::size_t row = 0; row < clips_.size(); ++row) {
        // A clip moved into or out of a filter's range must be looked at again.
        if (clips_[row]->update()) {
            const QModelIndex changed = index(static_cast<int>(row));
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

void ClipListViewModel::updateAllClips(std::vector<int> clip_ids) {
    if (clip_ids.empty()) {
        for (const auto& clip : clips_)
            clip->update();
        return;
    }
    for (const int id : clip_ids) {
        const auto found = clipIndexById_.find(id);
        if (found != clipIndexById_.end())
            clips_[static_cast<std::size_t>(found->second)]->update();
    }
}

bool ClipListViewModel::CanEdit() const {
    return project_ && !project_->GetIsRecording();
}

void ClipListViewModel::selectClip(int clip_id) {
    if (!CanEdit())
        return;
    dovren_controller_select_clip(&project_->GetDataModelController(),
                                  static_cast<std::uint64_t>(clip_id));
    project_->deselectChapter();
    Q_EMIT project_->clipsUpdated({});
    Q_EMIT project_->hasSelectedClipsChanged();
}

void ClipListViewModel::adjustClipRegion(int clip_id, double start, double end) {
    if (!CanEdit() || end - start < kShortestClipSeconds)
        return;
    beginResetModel();
    dovren_controller_adjust_clip_region(&project_->GetDataModelController(),
                                         static_cast<std::uint64_t>(clip_id), start, end);
    project_->RefreshUndoState();
    ReloadClipViewModels();
    endResetModel();
}

void ClipListViewModel::cutClipByRegion(int clip_id, double start, double end) {
    if (!CanEdit())
        return;
    beginResetModel();
    dovren_controller_cut_clip_by_region(&project_->GetDataModelController(),
                                         static_cast<std::uint64_t>(clip_id), start, end);
    ReloadClipViewModels();
    endResetModel();
    project_->RefreshUndoState();
}

void ClipListViewModel::shiftSelectedClips(int offset_in_index, double offset_in_sec) {
    if (!CanEdit())
        return;
    Q_EMIT project_->clipsWillReload({});
    dovren_controller_shift_clip(&project_->GetDataModelController(), offset_in_index,
                                 offset_in_sec);
    project_->RefreshUndoState();
    Q_EMIT project_->clipsDidReload({});
}

void ClipListViewModel::deleteClip(int clip_id) {
    if (!CanEdit())
        return;
    beginResetModel();
    dovren_controller_delete_clip(&project_->GetDataModelController(),
                                  static_cast<std::uint64_t>(clip_id));
    ReloadClipViewModels();
    endResetModel();
    project_->RefreshUndoState();
}

void ClipListViewModel::removeGap(double position_in_sec) {
    if (!CanEdit())
        return;
    dovren_controller_remove_gap(&project_->GetDataModelController(),
                                 static_cast<std::uint64_t>(trackId_), position_in_sec);
    for (const auto& clip : clips_)
        clip->update();
}

void ClipListViewModel::setClipGain(int clip_id, double gain_db) {
    if (!CanEdit())
        return;
    dovren_controller_update_clip_gain_db(&project_->GetDataModelController(),
                                          static_cast<std::uint64_t>(clip_id), gain_db);
    updateAllClips({clip_id});
    project_->RefreshUndoState();
}

bool ClipListViewModel::setClipGainFromText(int clip_id, const QString& text) {
    const std::optional<double> gain = ClipGainScale::Parse(text);
    if (!gain)
        return false;
    setClipGain(clip_id, *gain);
    return true;
}

}  // namespace quorvin::marnic
