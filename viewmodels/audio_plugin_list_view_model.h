/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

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
// matches the name only. The effects window shows one.
class AudioPluginListViewModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(bool isEmpty READ GetIsEmpty NOTIFY isEmptyChanged)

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

    Q_INVOKABLE void updateFilterTerms(const QString& filter_terms);

public Q_SLOTS:
    void ReloadPluginDescriptions();

Q_SIGNALS:
    void projectChanged();
    void isEmptyChanged();

private:
    void FilterPluginDescriptions();

    QPointer<ProjectViewModel> project_;
    std::vector<std::weak_ptr<AbstractPluginDescription>> descriptions_;
    QString filterTerms_;
    std::vector<std::weak_ptr<AbstractPluginDescription>> filtered_;
    QMetaObject::Connection scanFinished_;
};

}  // namespace quorvin::marnic
