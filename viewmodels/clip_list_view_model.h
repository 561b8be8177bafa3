/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "project_view_model.h"

namespace quorvin::marnic {

class ClipViewModel;

// The clips of one track, one list per lane (role "clip": the row's ClipViewModel),
// in the model's order. Follows the project's clip reload signals for its track.
class ClipListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(int trackId READ GetTrackId WRITE SetTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(int numberOfClips READ GetNumberOfClips NOTIFY numberOfClipsChanged)

public:
    enum Role { ClipRole = Qt::UserRole + 1 };

    explicit ClipListViewModel(QObject* parent = nullptr);
    ~ClipListViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    int GetTrackId() const { return trackId_; }
    void SetTrackId(int track_id);
    int GetNumberOfClips() const;

    Q_INVOKABLE void selectClip(int clip_id);
    Q_INVOKABLE void adjustClipRegion(int clip_id, double start, double end);
    Q_INVOKABLE void cutClipByRegion(int clip_id, double start, double end);
    Q_INVOKABLE void shiftSelectedClips(int offset_in_index, double offset_in_sec);
    Q_INVOKABLE void deleteClip(int clip_id);
    Q_INVOKABLE void removeGap(double position_in_sec);
    // A clip's own gain, one undo step; a gain outside -60 ... +24 dB is brought to
    // the nearest end of the range.
    Q_INVOKABLE void setClipGain(int clip_id, double gain_db);
    // What the user typed into a clip's gain field; false (and nothing changes)
    // when it is not a number.
    Q_INVOKABLE bool setClipGainFromText(int clip_id, const QString& text);

public Q_SLOTS:
    void beginClipsReset();
    void endClipsReset();
    void willReloadClips(std::vector<int> track_ids);
    void didReloadClips(std::vector<int> track_ids);
    void updateAllClips(std::vector<int> clip_ids);

Q_SIGNALS:
    void projectChanged();
    void trackIdChanged();
    void numberOfClipsChanged();

private:
    void ReloadClipViewModels();
    void SyncClipViewModels();
    void RefreshRows();
    bool Concerns(const std::vector<int>& track_ids) const;
    bool CanEdit() const;

    QPointer<ProjectViewModel> project_;
    int trackId_ = -1;
    std::unordered_map<int, int> clipIndexById_;
    // The rows of each source buffer: the engine reports buffers often while they
    // load or record, and asking every clip for its source each time costs a model
    // lookup and a string per clip.
    QHash<QString, std::vector<int>> rowsBySource_;
    std::vector<std::unique_ptr<ClipViewModel>> clips_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace quorvin::marnic
