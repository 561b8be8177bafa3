// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2_bundle_index.h"

#include <lilv/lilv.h>
#include <algorithm>
#include <filesystem>

namespace quorvin::marnic {

std::map<std::string, std::vector<std::string>> Lv2PluginsByBundle(
    const std::vector<std::string>& folders) {
    std::map<std::string, std::vector<std::string>> plugins;
    if (folders.empty())
        return plugins;
    std::string joined;
    for (const auto& folder : folders)
        joined += (joined.empty() ? "" : ":") + folder;
    LilvWorld* world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, joined.c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, it, all) {
        const LilvPlugin* plugin = lilv_plugins_get(all, it);
        char* bundle =
            lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
        if (bundle == nullptr)
            continue;
        std::error_code error;
        const auto real = std::filesystem::canonical(bundle, error);
        lilv_free(bundle);
        if (!error)
            plugins[real.string()].emplace_back(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    }
    lilv_world_free(world);
    for (auto& [bundle, uris] : plugins)
        std::sort(uris.begin(), uris.end());
    return plugins;
}

}  // namespace quorvin::marnic
