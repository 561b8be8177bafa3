// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_file_list_view_model.h"

#include "app_files.h"
#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"

namespace quorvin::marnic {

// The list changes only through begin/endResetModel, so tying modelReset to countChanged keeps the
// `count` binding current without emitting it by hand after each change.
RecentFileListViewModel::RecentFileListViewModel(QObject* parent) : QAbstractListModel(parent) {
    // Every change resets the model.
    connect(this, &QAbstractItemModel::modelReset, this, &RecentFileListViewModel::countChanged);
}

int RecentFileListViewModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no child rows, and without a project there is no controller to ask, so both
    // cases give an empty list.
    if (parent.isValid() || !project_)
        return 0;
    return static_cast<int>(
        dovren_recent_files_number_of_entries(&project_->GetDataModelController()));
}

QVariant RecentFileListViewModel::data(const QModelIndex& index, int role) const {
    // Only the one role is served; invalid and negative rows are turned away before the row is
    // cast to an unsigned index, where a negative value would wrap to a huge number.
    if (!project_ || role != RecentFileRole || !index.isValid() || index.row() < 0)
        return {};
    // The controller returns a copied C string; it goes with its release function to
    // q_string_from_owning_c_string, which makes the QString.
    return q_string_from_owning_c_string(
        dovren_recent_files_copy_entry_at_index(&project_->GetDataModelController(),
                                                static_cast<std::uint64_t>(index.row())),
        &dovren_c_string_release);
}

QHash<int, QByteArray> RecentFileListViewModel::roleNames() const {
    return {{RecentFileRole, "recent_file"}};
}

void RecentFileListViewModel::SetProject(ProjectViewModel* project) {
    // The previous project's connections are cut first, so its save or open signals can no longer
    // change this list once another project is set.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    // The project change sits inside one reset, so views ask rowCount and data again from the new
    // controller, whose cache file path is set before the reset ends.
    beginResetModel();
    project_ = project;
    if (project != nullptr) {
        connections_.push_back(connect(project, &ProjectViewModel::projectFilePathUpdated, this,
                                       &RecentFileListViewModel::insertOrUpdate));
        connections_.push_back(connect(project, &ProjectViewModel::projectFilePathFailed, this,
                                       &RecentFileListViewModel::deleteEntry));
        const std::string path = to_utf8(recent_files_list_path());
        dovren_recent_files_set_cache_file_path(&project->GetDataModelController(), path.c_str());
    }
    endResetModel();
    Q_EMIT projectChanged();
}

void RecentFileListViewModel::insertOrUpdate(const QString& profile_file_path) {
    // An empty path is ignored rather than stored as an entry.
    if (!project_ || profile_file_path.isEmpty())
        return;
    const std::string path = to_utf8(profile_file_path);
    beginResetModel();
    dovren_recent_files_insert_or_update_entry(&project_->GetDataModelController(), path.c_str());
    endResetModel();
}

void RecentFileListViewModel::deleteEntry(const QString& profile_file_path) {
    if (!project_)
        return;
    const std::string path = to_utf8(profile_file_path);
    beginResetModel();
    dovren_recent_files_delete_entry(&project_->GetDataModelController(), path.c_str());
    endResetModel();
}

void RecentFileListViewModel::clearAllEntries() {
    if (!project_)
        return;
    beginResetModel();
    dovren_recent_files_clear_all_entries(&project_->GetDataModelController());
    endResetModel();
}

QString RecentFileListViewModel::getFirstEntry() const {
    if (!project_)
        return {};
    return q_string_from_owning_c_string(
        dovren_recent_files_copy_entry_at_index(&project_->GetDataModelController(), 0),
        &dovren_c_string_release);
}

}  // namespace quorvin::marnic
