/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin::marnic {

// What tells a later scan that a candidate changed: the total size of the files
// in its bundle and the newest modification time among them and the bundle
// folder itself (which changes when files are added, removed or renamed).
struct Fingerprint {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const Fingerprint&) const = default;
};

// One thing to scan: a VST3 bundle or an LV2 bundle, by its real path, so that
// a folder reached twice (through a symbolic link) yields it once.
struct ScanCandidate {
    std::string format;  // "VST3" or "LV2", as JUCE names the formats
    std::string path;
    Fingerprint fingerprint;
};

inline constexpr const char* kVst3Format = "VST3";
inline constexpr const char* kLv2Format = "LV2";

// VST3 bundles anywhere below the folders; bundles are not searched inside.
std::vector<ScanCandidate> FindVst3Candidates(const std::vector<std::string>& folders);
// LV2 bundles (folders holding a manifest.ttl) directly inside the folders.
std::vector<ScanCandidate> FindLv2Candidates(const std::vector<std::string>& folders);

Fingerprint MeasureBundle(const std::string& path);

}  // namespace quorvin::marnic
