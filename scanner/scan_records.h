/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

#include "scan_candidates.h"

namespace quorvin::marnic {

// A plug-in that crashed, hung or ended the process scanning it. It stays out of
// later scans while its bundle is unchanged (same size and modification time);
// a new version of the bundle is tried again.
struct FailedPlugin {
    std::string format;
    std::string bundle;
    std::string plugin;  // the LV2 plug-in's URI; empty for a VST3 bundle
    Fingerprint fingerprint;
    std::string reason;  // "crashed", "hung" or "exited"
};

// A bundle a scan finished: what it yielded (known-plug-in identifiers) and how
// many of its plug-ins failed, so that a later scan can skip it while it is
// unchanged, and try it again once its failures were forgotten ("Rescan All").
struct ScannedBundle {
    std::string format;
    std::string bundle;
    Fingerprint fingerprint;
    int failures = 0;
    std::vector<std::string> identifiers;
};

// One record a line, fields percent-encoded, so that any path round-trips.
// Lines that do not parse (a file of an older scanner) are ignored: what they
// named is scanned again. Writing replaces the file atomically.
std::vector<FailedPlugin> ReadFailedPlugins(const std::string& path);
bool WriteFailedPlugins(const std::string& path, const std::vector<FailedPlugin>& failed);

std::vector<ScannedBundle> ReadScannedBundles(const std::string& path);
bool WriteScannedBundles(const std::string& path, const std::vector<ScannedBundle>& bundles);

// Written next to the target and renamed over it: readers never see half a file.
bool WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace quorvin::marnic
