// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_files.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quorvin::marnic {

namespace {

QString local_data() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

}  // namespace

QString recordings_folder_path() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QString() : music + QStringLiteral("/Morvane/Recordings/");
}

QString auto_save_path_for(const QString& project_file_path) {
    if (project_file_path.isEmpty())
        return local_data() + QStringLiteral("/Auto Saves/Untitled Project.morvane.autosave");
    const QFileInfo project(project_file_path);
    return project.absolutePath() + QStringLiteral("/.") + project.completeBaseName() +
           QStringLiteral(".morvane.autosave");
}

QString update_check_config_path() {
    return local_data() + QStringLiteral("/morvane.config");
}

QString recent_files_list_path() {
    return local_data() + QStringLiteral("/morvane_recent_files.txt");
}

}  // namespace quorvin::marnic
