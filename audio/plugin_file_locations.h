#pragma once

#include <QUrl>
#include <string>
#include <vector>

namespace quorvin::marnic {

// The scanner program, next to the application's executable.
QUrl plugin_scanner_executable_file_url();
// The list of known plug-ins that the scanner program writes.
QUrl plugin_list_persistence_file_url();
// Plug-ins that crashed the scanner program; only the scanner program reads it.
QUrl plugin_blacklist_persistence_file_url();

// The folders handed to the scanner program: the VST3 folders of this platform.
// LV2 plug-ins are found on LV2's own search path.
std::vector<std::string> DefaultPluginScanFolders();

}  // namespace quorvin::marnic
