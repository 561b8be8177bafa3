/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvin::marnic {

// The URIs of the LV2 plug-ins in each bundle of the folders, keyed by the
// bundle's real path, each bundle's URIs sorted. Only the bundles' manifests
// are read: no plug-in code runs, and the plug-ins' own data (which a host reads
// when it loads one) is left for later, as reading all of it costs as much as
// the rest of a scan.
std::map<std::string, std::vector<std::string>> Lv2PluginsByBundle(
    const std::vector<std::string>& folders);

}  // namespace quorvin::marnic
