/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <map>
#include <string>
#include <vector>

struct LilvWorldImpl;

namespace quorvin::marnic {

// The URIs of the LV2 plug-ins in each bundle of the folders, keyed by the
// bundle's real path, each bundle's URIs sorted. Only the bundles' manifests
// are read: no plug-in code runs, and the plug-ins' own data (which a host reads
// when it loads one) is left for later, as reading all of it costs as much as
// the rest of a scan.
std::map<std::string, std::vector<std::string>> Lv2PluginsByBundle(
    const std::vector<std::string>& folders);

// Reads the classes LV2 plug-ins declare, from the bundles in `folders`. The
// host's own world knows no class labels unless the LV2 vocabulary itself is
// installed, so the scanner reads the plug-ins' declarations itself.
class Lv2ClassReader {
public:
    explicit Lv2ClassReader(const std::vector<std::string>& folders);
    ~Lv2ClassReader();
    Lv2ClassReader(const Lv2ClassReader&) = delete;
    Lv2ClassReader& operator=(const Lv2ClassReader&) = delete;

    // The rdf:type values of the plug-in `pluginUri`; empty when it is not found.
    std::vector<std::string> ClassesOf(const std::string& pluginUri) const;

private:
    LilvWorldImpl* world_ = nullptr;
};

}  // namespace quorvin::marnic
