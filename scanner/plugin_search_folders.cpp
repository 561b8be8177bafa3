// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_search_folders.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace quorvin::marnic {
namespace {

// A leading "~" is replaced only when it is the whole folder or is followed by a slash: with home
// "/home/u", "~/x" becomes "/home/u/x" and "~" becomes "/home/u", while "~user/x" is returned
// unchanged.
std::string ExpandHome(const std::string& folder, const std::string& home) {
    if (folder == "~" || folder.rfind("~/", 0) == 0)
        return home + folder.substr(1);
    return folder;
}

}  // namespace

// The value is split at every colon and empty pieces are dropped, so "a::b:" yields "a" and "b".
// When lv2Path is null or empty, the fixed list below is used instead.
std::vector<std::string> Lv2SearchFolders(const char* lv2Path, const std::string& home) {
    std::vector<std::string> wanted;
    if (lv2Path != nullptr && *lv2Path != '\0') {
        std::stringstream list(lv2Path);
        for (std::string folder; std::getline(list, folder, ':');) {
            if (!folder.empty())
                wanted.push_back(ExpandHome(folder, home));
        }
    } else {
        // Each that exists, not the first that exists: an empty lib64 folder must
        // not hide the plug-ins in lib.
        wanted = {home + "/.lv2", "/usr/local/lib/lv2", "/usr/local/lib64/lv2", "/usr/lib/lv2",
                  "/usr/lib64/lv2"};
    }
    // Folders keep the spelling they were given and their order in the wanted list. A later folder
    // that resolves to the same real path as an earlier one is dropped, and so is a folder whose
    // real path cannot be resolved.
    std::vector<std::string> folders;
    std::set<std::filesystem::path> seen;
    for (const auto& folder : wanted) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            continue;
        const auto real = std::filesystem::canonical(folder, error);
        if (error || !seen.insert(real).second)
            continue;
        folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> Lv2FoldersBeyondJuceDefaults(const std::vector<std::string>& folders) {
    // With HOME unset, the user folder becomes "/.lv2".
    const char* home = std::getenv("HOME");
    // What JUCE 7 searches on 64-bit Linux: the lib64 folders if either exists,
    // otherwise the lib folders.
    const bool lib64 = std::filesystem::exists("/usr/lib64/lv2") ||
                       std::filesystem::exists("/usr/local/lib64/lv2");
    const std::vector<std::string> juce{std::string(home != nullptr ? home : "") + "/.lv2",
                                        lib64 ? "/usr/lib64/lv2" : "/usr/lib/lv2",
                                        lib64 ? "/usr/local/lib64/lv2" : "/usr/local/lib/lv2"};
    // Folders that do not exist fail to resolve and are never added, so only existing folders are
    // compared.
    std::set<std::filesystem::path> searched;
    for (const auto& folder : juce) {
        std::error_code error;
        const auto real = std::filesystem::canonical(folder, error);
        if (!error)
            searched.insert(real);
    }
    std::vector<std::string> beyond;
    // A given folder that no longer resolves is left out as well, rather than passed on.
    for (const auto& folder : folders) {
        std::error_code error;
        const auto real = std::filesystem::canonical(folder, error);
        if (!error && searched.count(real) == 0)
            beyond.push_back(folder);
    }
    return beyond;
}

// With HOME unset, the home folder is empty, so "~/x" in LV2_PATH becomes "/x".
std::vector<std::string> Lv2SearchFolders() {
    const char* home = std::getenv("HOME");
    return Lv2SearchFolders(std::getenv("LV2_PATH"), home != nullptr ? home : "");
}

}  // namespace quorvin::marnic
