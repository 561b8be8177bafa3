// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_candidates.h"

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <set>

namespace quorvin::marnic {
namespace {

namespace fs = std::filesystem;

// The comparison ignores case, so "Synth.VST3" counts. Each byte is cast to unsigned char so that
// tolower is never given a negative value.
bool HasVst3Extension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".vst3";
}

// Candidates are keyed by their real path. Because `seen` is shared across every folder of one
// search, a bundle reached twice through a symbolic link is added only once, and an entry that
// cannot be resolved is skipped. The fingerprint is measured at the real path.
void Add(std::vector<ScanCandidate>& candidates, std::set<fs::path>& seen, const char* format,
         const fs::path& entry) {
    std::error_code error;
    const fs::path real = fs::canonical(entry, error);
    if (error || !seen.insert(real).second)
        return;
    candidates.push_back({format, real.string(), MeasureBundle(real.string())});
}

// `visited` guards the folders descended into, while `seen` guards the bundles. An entry ending in
// .vst3 is never descended into, whether it is a file or a folder.
void SearchVst3(const fs::path& folder, std::vector<ScanCandidate>& candidates,
                std::set<fs::path>& seen, std::set<fs::path>& visited) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    // A symbolic link back up the tree would otherwise never end.
    if (error || !visited.insert(real).second)
        return;
    std::vector<fs::path> entries;
    // A listing error stops the listing of this folder, but the entries read up to that point are
    // still searched.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // The entries are sorted so that candidates come out in path order, whatever order the file
    // system lists them in.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (HasVst3Extension(entry)) {
            // The check follows symbolic links, so a link whose target is gone is skipped.
            if (fs::exists(entry, error))
                Add(candidates, seen, kVst3Format, entry);
        } else if (fs::is_directory(entry, error)) {
            SearchVst3(entry, candidates, seen, visited);
        }
    }
}

}  // namespace

std::vector<ScanCandidate> FindVst3Candidates(const std::vector<std::string>& folders) {
    std::vector<ScanCandidate> candidates;
    std::set<fs::path> seen;
    std::set<fs::path> visited;
    for (const auto& folder : folders)
        SearchVst3(folder, candidates, seen, visited);
    return candidates;
}

// Only one level is searched and there is no recursion, so no visited set is needed. An entry
// counts when its manifest.ttl is a regular file, including one reached through a link.
std::vector<ScanCandidate> FindLv2Candidates(const std::vector<std::string>& folders) {
    std::vector<ScanCandidate> candidates;
    std::set<fs::path> seen;
    for (const auto& folder : folders) {
        std::error_code error;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            entries.push_back(it->path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (fs::is_regular_file(entry / "manifest.ttl", error))
                Add(candidates, seen, kLv2Format, entry);
        }
    }
    return candidates;
}

// When the path cannot be stat'ed, the result is {0, 0}. For a plain file, the result is its own
// size and time. For a folder, the folder's own time counts but not its size. For example, a
// folder stamped at 5 s that holds one 100-byte file stamped at 7 s gives size 100 and modifiedNs
// 7,000,000,000.
Fingerprint MeasureBundle(const std::string& path) {
    Fingerprint fingerprint;
    const auto note = [&fingerprint](const struct stat& info, bool counts) {
        // Seconds are scaled to nanoseconds and the nanosecond part is added, so 2 s and 5 ns give
        // 2,000,000,005.
        const std::int64_t modified =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        fingerprint.modifiedNs = std::max(fingerprint.modifiedNs, modified);
        if (counts)
            fingerprint.size += static_cast<std::uint64_t>(info.st_size);
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fingerprint;
    if (!S_ISDIR(info.st_mode)) {
        note(info, true);
        return fingerprint;
    }
    note(info, false);
    std::error_code error;
    // A walk error ends the walk, and what was measured so far is kept.
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        // Files behind symbolic links count with what they point to.
        if (::stat(it->path().c_str(), &info) != 0)
            continue;
        // Folders and other non-regular entries add their time but not their size.
        note(info, S_ISREG(info.st_mode));
    }
    return fingerprint;
}

}  // namespace quorvin::marnic
