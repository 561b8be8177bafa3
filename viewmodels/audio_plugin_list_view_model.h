/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "project_view_model.h"

namespace quorvin::marnic {

class AbstractPluginDescription;

// Every effect that can go into a slot (the scanned plug-ins and the built-in
// effects), sorted by manufacturer, name and format, filtered by a search text that
// matches the name only. The effects window shows one; typing a name there and
// pressing Return picks the preferred row, so an effect can be chosen by its
// name from the keyboard.
class AudioPluginListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(bool isEmpty READ GetIsEmpty NOTIFY isEmptyChanged)
    // The row Return picks: the first whose name is the filter text itself (a
    // built-in effect before a plug-in of the same name), otherwise the first row;
    // -1 without a filter or without rows.
    Q_PROPERTY(int preferredRow READ GetPreferredRow NOTIFY preferredRowChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        VersionRole,
        ManufacturerRole,
        CategoryRole,
        FormatRole
    };

    explicit AudioPluginListViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    bool GetIsEmpty() const { return descriptions_.empty(); }
    int GetPreferredRow() const { return preferredRow_; }

    Q_INVOKABLE void updateFilterTerms(const QString& filter_terms);
    // The effect id of a row; empty for a row that does not exist.
    Q_INVOKABLE QString idAt(int row) const;

public Q_SLOTS:
    void ReloadPluginDescriptions();

Q_SIGNALS:
    void projectChanged();
    void isEmptyChanged();
    void preferredRowChanged();

private:
    void FilterPluginDescriptions();

    QPointer<ProjectViewModel> project_;
    std::vector<std::weak_ptr<AbstractPluginDescription>> descriptions_;
    QString filterTerms_;
    std::vector<std::weak_ptr<AbstractPluginDescription>> filtered_;
    int preferredRow_ = -1;
    QMetaObject::Connection scanFinished_;
};

}  // namespace quorvin::marnic
