/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <memory>
#include <vector>

#include "enumerations.h"

#include "project_view_model.h"

namespace quorvin::marnic {

class TrackViewModel;

// The tracks as rows (role "track": the row's TrackViewModel). Turns the user's
// track commands into model calls and keeps the engine's per-track state (gains
// under the mute and solo rule, the armed track's input gain, the effect slot
// layout) in step with the model.
class TrackListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(int numberOfTracks READ GetNumberOfTracks NOTIFY numberOfTracksChanged)

public:
    // UserRole + 1 keeps the single role clear of the roles Qt defines itself.
    enum Role { TrackRole = Qt::UserRole + 1 };

    explicit TrackListViewModel(QObject* parent = nullptr);
    ~TrackListViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // This returns null once the project object is gone, because project_ is a QPointer.
    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    int GetNumberOfTracks() const;
    // Each reset replaces the objects in this vector, so a pointer taken from it is good only
    // until the next reload.
    const std::vector<std::unique_ptr<TrackViewModel>>& GetTrackViewModels() const {
        return tracks_;
    }

    Q_INVOKABLE int getTrackCountMax() const;
    Q_INVOKABLE int getPluginSlotMaxPerTrack() const;
    Q_INVOKABLE void addTrack(int at_index);
    Q_INVOKABLE void swapTracks(int index_a, int index_b);
    Q_INVOKABLE void deleteTrack(int at_index);
    Q_INVOKABLE void changeTrackName(int track_id, const QString& name);
    Q_INVOKABLE void selectTrack(int track_id);
    Q_INVOKABLE void armTrackForRecording(int track_id);
    Q_INVOKABLE void toggleMuteForTrack(int track_id);
    Q_INVOKABLE void toggleSoloForTrack(int track_id);
    Q_INVOKABLE void selectClips(int from_index, int to_index, double from_sec, double to_sec,
                                 quorvin::marnic::SelectionStyleClass::Value selection_style);
    Q_INVOKABLE void cutClipsInRegion(int from_index, int to_index, double from_sec, double to_sec);
    Q_INVOKABLE void copyClipsInRegion(int from_index, int to_index, double from_sec,
                                       double to_sec);
    Q_INVOKABLE void deleteClipsInRegion(int from_index, int to_index, double from_sec,
                                         double to_sec);

public Q_SLOTS:
    // SetProject connects these two slots to the project's tracksWillReload and tracksDidReload,
    // in that order.
    void beginTracksReset();
    void endTracksReset();
    void UpdateTrackChannelsInAudioEngine();

Q_SIGNALS:
    void projectChanged();
    void numberOfTracksChanged();
    // This is emitted after the rows are rebuilt. index is the position that was asked for,
    // trackId is what the controller returned.
    void trackAdded(int trackId, int index);

private:
    void ReloadTrackViewModels();
    void DestroyTrackViewModels();
    bool IsRecording() const;

    // This becomes null if the project is destroyed first; every method's null check then takes
    // its early return.
    QPointer<ProjectViewModel> project_;
    // Entry i is the row object for controller index i.
    std::vector<std::unique_ptr<TrackViewModel>> tracks_;
    // These are kept so that SetProject cuts only the links it made itself.
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace quorvin::marnic
