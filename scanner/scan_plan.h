/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scan_candidates.h"
#include "scan_records.h"

namespace quorvin::marnic {

// A plug-in the known-plug-in list holds, as far as deciding what to scan again
// needs to know it.
struct ListedPlugin {
    std::string identifier;  // the list's own identifier of the plug-in
    std::string format;
    std::string fileOrIdentifier;  // a VST3 plug-in's bundle
    // Listed by a scan that did not read LV2 classes yet: its bundle is scanned
    // once more, while the entry stays until that scan replaces it.
    bool lv2WithoutCategory = false;
};

// One plug-in to load: a VST3 bundle, or one LV2 plug-in of a bundle.
struct ScanItem {
    int candidate = -1;
    std::string plugin;  // LV2 URI; empty for a VST3 bundle
    bool operator==(const ScanItem&) const = default;
};

// What a scan does before it loads anything, from what the last scans left.
struct ScanPlan {
    // The failure records that still hold: their bundle is there and unchanged.
    std::vector<FailedPlugin> failed;
    // Per listed plug-in: the candidate it belongs to, or -1 when it leaves the
    // list (its bundle is gone, or failed and is not tried again).
    std::vector<int> listedOwners;
    // Bundles finished without loading anything this time, as their records.
    std::vector<ScannedBundle> finished;
    // Per candidate: its failures on record, and how many of its items load now
    // (0 for a candidate with nothing to load).
    std::vector<int> failuresOf;
    std::vector<int> openItems;
    // Per candidate: finished without this scan (unchanged, or a failed VST3
    // bundle with nothing left to try until it changes).
    std::vector<bool> skipped;
    std::vector<ScanItem> items;
    int unchangedCount = 0;
};

using Lv2PluginMap = std::map<std::string, std::vector<std::string>>;

// Decides what to scan. A candidate is skipped when it is unchanged since it was
// finished, its failures are still on record and everything it yielded is still
// listed; a failure counts only while its bundle is unchanged. `lv2Plugins` (the
// LV2 plug-ins of each bundle, slow to read) is asked only when an LV2 bundle is
// to be scanned.
ScanPlan PlanScan(const std::vector<ScanCandidate>& candidates,
                  const std::vector<FailedPlugin>& failedRecords,
                  const std::vector<ScannedBundle>& finishedBefore,
                  const std::vector<ListedPlugin>& listed,
                  const std::function<Lv2PluginMap()>& lv2Plugins);

}  // namespace quorvin::marnic
