/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>

namespace quorvin::marnic {

// Where the application keeps its files, in Qt's writable standard locations
// (local data: the application's data folder; music: the user's music folder).

// music + "/Morvane/Recordings/"; empty when the music folder is unknown.
QString recordings_folder_path();
// The autosave file of a project loaded from `project_file_path`: a hidden file
// beside it; for a never-saved project (empty path) one in local data.
QString auto_save_path_for(const QString& project_file_path);
QString update_check_config_path();
QString recent_files_list_path();

}  // namespace quorvin::marnic
