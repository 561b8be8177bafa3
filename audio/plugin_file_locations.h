/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>
#include <QUrl>
#include <string>
#include <vector>

namespace quorvin::marnic {

// The scanner program: next to the application's executable (a build), else
// where the install puts it, relative to the executable's folder, so an installed
// copy finds it wherever it was installed.
QUrl plugin_scanner_executable_file_url();
// The same lookup for an executable in `executableFolder`; the installed place
// when neither exists, so a failed start names where it was looked for.
QString plugin_scanner_executable_path_for(const QString& executableFolder);
// The list of known plug-ins that the scanner program writes.
QUrl plugin_list_persistence_file_url();
// Plug-ins that crashed, hung or ended a scan; only the scanner program reads
// it. The application only removes it, to have every failed plug-in tried again.
QUrl plugin_blacklist_persistence_file_url();

// The folders handed to the scanner program: the VST3 folders of this platform.
// LV2 plug-ins are found in the folders of LV2_PATH, or LV2's standard folders.
std::vector<std::string> DefaultPluginScanFolders();

}  // namespace quorvin::marnic
