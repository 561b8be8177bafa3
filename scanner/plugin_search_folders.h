/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

namespace quorvin::marnic {

// The folders whose bundles are LV2 plug-ins, for the scanner and the host
// alike, so that whatever the scan lists can also be created: the folders of
// LV2_PATH when it is set (colon-separated, as every LV2 host reads it),
// otherwise the standard folders ~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2 and
// their lib64 forms. Only folders that exist are returned, each one once
// (a folder reached again through a symbolic link is left out).
std::vector<std::string> Lv2SearchFolders();

// Of the folders, those that JUCE's LV2 host does not search by itself. It
// always loads its fixed folders; loading one of them again makes the LV2
// library warn about every plug-in in it.
std::vector<std::string> Lv2FoldersBeyondJuceDefaults(const std::vector<std::string>& folders);

// The same from explicit inputs: the value of LV2_PATH (null when unset) and
// the home folder.
std::vector<std::string> Lv2SearchFolders(const char* lv2Path, const std::string& home);

}  // namespace quorvin::marnic
