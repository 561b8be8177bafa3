/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <vector>

#include "project_view_model.h"

namespace quorvin::marnic {

// The "Open Recent" entries (role "recent_file": the path), kept by the model in
// the recent-projects file. Saved and opened projects move to the front; one that
// fails to open leaves the list.
class RecentFileListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    // The number of entries, for bindings (menu items enabled while there are any).
    Q_PROPERTY(int count READ GetCount NOTIFY countChanged)

public:
    enum Role { RecentFileRole = Qt::UserRole + 1 };

    explicit RecentFileListViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ProjectViewModel* GetProject() const { return project_; }
    int GetCount() const { return rowCount(); }
    void SetProject(ProjectViewModel* project);

    Q_INVOKABLE void clearAllEntries();
    Q_INVOKABLE QString getFirstEntry() const;

public Q_SLOTS:
    void insertOrUpdate(const QString& profile_file_path);
    void deleteEntry(const QString& profile_file_path);

Q_SIGNALS:
    void projectChanged();
    void countChanged();

private:
    QPointer<ProjectViewModel> project_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace quorvin::marnic
