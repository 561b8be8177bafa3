/*
 * Keeps a line-per-entry file whose entries are read once, at construction, and rewrites it
 * through a temporary file renamed over it. MarkCandidate writes the loaded entries plus one
 * candidate, and ClearCandidate writes them alone, so a candidate stays in the file only if the
 * process ends between the two calls.
 */
#include "crashed_plugin_record.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace quorvin::marnic {

CrashedPluginRecord::CrashedPluginRecord(std::string path)
    : path_(std::move(path)), entries_(Read(path_)) {}

std::set<std::string> CrashedPluginRecord::Read(const std::string& path) {
    std::set<std::string> entries;
    std::ifstream in(path);
    // A missing or unreadable file gives an empty set.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            entries.insert(line);
    }
    return entries;
}

void CrashedPluginRecord::MarkCandidate(const std::string& candidate) {
    Write(&candidate);
}

void CrashedPluginRecord::ClearCandidate() {
    Write(nullptr);
}

// Never changes entries_, so a later write drops the earlier candidate.
void CrashedPluginRecord::Write(const std::string* candidate) const {
    std::error_code error;
    const std::filesystem::path target(path_);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& entry : entries_)
            out << entry << '\n';
        if (candidate != nullptr)
            out << *candidate << '\n';
        out.flush();
        if (!out) {
            std::fprintf(stderr, "[ERROR] cannot write '%s'\n", temporary.c_str());
            // The target file is left as it was.
            return;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::fprintf(stderr, "[ERROR] cannot write '%s': %s\n", path_.c_str(),
                     error.message().c_str());
}

}  // namespace quorvin::marnic
