// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_plan.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quorvin::marnic {

// The work runs in a fixed order. Failures are counted first, because the skip test compares
// against them. Skips are decided before the LV2 map is read, so the map is read only for bundles
// that still need loading.
ScanPlan PlanScan(const std::vector<ScanCandidate>& candidates,
                  const std::vector<FailedPlugin>& failedRecords,
                  const std::vector<ScannedBundle>& finishedBefore,
                  const std::vector<ListedPlugin>& listed,
                  const std::function<Lv2PluginMap()>& lv2Plugins) {
    const std::size_t count = candidates.size();
    // When a format and path occur twice, the later index wins.
    std::map<std::pair<std::string, std::string>, int> byKey;
    for (std::size_t i = 0; i < count; ++i)
        byKey[{candidates[i].format, candidates[i].path}] = static_cast<int>(i);
    const auto find = [&byKey](const std::string& format, const std::string& bundle) {
        const auto found = byKey.find({format, bundle});
        return found == byKey.end() ? -1 : found->second;
    };

    ScanPlan plan;
    plan.failuresOf.assign(count, 0);
    plan.openItems.assign(count, 0);
    plan.skipped.assign(count, false);

    // Failures count while their bundle is unchanged; a new version is tried again.
    std::vector<std::set<std::string>> failedPlugins(count);
    // A failure record counts only when its bundle is still a candidate, the fingerprint matches,
    // and the same plug-in has not already been counted for that bundle. A duplicate record is
    // dropped from plan.failed as well, so two identical lines count as one failure.
    for (const FailedPlugin& entry : failedRecords) {
        const int owner = find(entry.format, entry.bundle);
        if (owner < 0 || candidates[owner].fingerprint != entry.fingerprint ||
            !failedPlugins[owner].insert(entry.plugin).second)
            continue;
        ++plan.failuresOf[owner];
        plan.failed.push_back(entry);
    }

    // Every listed plug-in belongs to the candidate it came from; what belongs to
    // none (its bundle is gone) leaves the list.
    std::map<std::string, int> ownerOfIdentifier;
    // Ownership ignores the fingerprint, so a changed bundle still owns what it listed before.
    // When two records share an identifier, the later record wins.
    for (const ScannedBundle& bundle : finishedBefore) {
        const int owner = find(bundle.format, bundle.bundle);
        if (owner < 0)
            continue;
        for (const std::string& identifier : bundle.identifiers)
            ownerOfIdentifier[identifier] = owner;
    }
    std::set<std::string> stillListed;
    // An owner is looked up by identifier first; only for VST3 is fileOrIdentifier then tried as a
    // bundle path. A format mismatch gives -1. listedOwners runs parallel to `listed`. Entries
    // flagged lv2WithoutCategory keep their owner but do not count as still listed, so their
    // bundle cannot be skipped.
    for (const ListedPlugin& plugin : listed) {
        int owner = -1;
        if (const auto byIdentifier = ownerOfIdentifier.find(plugin.identifier);
            byIdentifier != ownerOfIdentifier.end())
            owner = byIdentifier->second;
        else if (plugin.format == kVst3Format)
            owner = find(kVst3Format, plugin.fileOrIdentifier);
        if (owner >= 0 && plugin.format != candidates[owner].format)
            owner = -1;
        if (owner >= 0 && !plugin.lv2WithoutCategory)
            stillListed.insert(plugin.identifier);
        plan.listedOwners.push_back(owner);
    }

    // A bundle with an empty identifier list passes all_of, so an unchanged bundle that yielded
    // nothing is skipped. The skipped test keeps a duplicate record from being added to `finished`
    // twice.
    for (const ScannedBundle& bundle : finishedBefore) {
        const int owner = find(bundle.format, bundle.bundle);
        if (owner < 0 || candidates[owner].fingerprint != bundle.fingerprint ||
            bundle.failures != plan.failuresOf[owner] || plan.skipped[owner])
            continue;
        const bool allListed = std::all_of(
            bundle.identifiers.begin(), bundle.identifiers.end(),
            [&stillListed](const std::string& id) { return stillListed.count(id) != 0; });
        if (allListed) {
            plan.skipped[owner] = true;
            plan.finished.push_back(bundle);
        }
    }

    // The lambda is invoked at once. lv2Plugins is called at most once, and an empty std::function
    // yields an empty map.
    const bool anyLv2Pending = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            if (!plan.skipped[i] && candidates[i].format == kLv2Format)
                return true;
        }
        return false;
    }();
    const Lv2PluginMap lv2 = anyLv2Pending && lv2Plugins ? lv2Plugins() : Lv2PluginMap();

    for (std::size_t i = 0; i < count; ++i) {
        const int candidate = static_cast<int>(i);
        if (plan.skipped[i]) {
            ++plan.unchangedCount;
            continue;
        }
        const std::size_t before = plan.items.size();
        if (candidates[i].format == kVst3Format) {
            // A failed VST3 bundle has nothing left to try until it changes.
            if (plan.failuresOf[i] > 0) {
                plan.skipped[i] = true;
                ++plan.unchangedCount;
                // The plug-ins listed from this bundle now have no owner and leave the list.
                std::replace(plan.listedOwners.begin(), plan.listedOwners.end(), candidate, -1);
                plan.finished.push_back({kVst3Format,
                                         candidates[i].path,
                                         candidates[i].fingerprint,
                                         plan.failuresOf[i],
                                         {}});
                continue;
            }
            plan.items.push_back({candidate, {}});
        } else if (const auto plugins = lv2.find(candidates[i].path); plugins != lv2.end()) {
            for (const std::string& uri : plugins->second) {
                if (failedPlugins[i].count(uri) == 0)
                    plan.items.push_back({candidate, uri});
            }
        }
        // This is the count of items added for this candidate: for example, three URIs with one
        // failed gives 2.
        plan.openItems[i] = static_cast<int>(plan.items.size() - before);
    }
    return plan;
}

}  // namespace quorvin::marnic
