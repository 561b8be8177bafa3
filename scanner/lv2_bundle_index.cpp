// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2_bundle_index.h"

#include <lilv/lilv.h>
#include <algorithm>
#include <filesystem>

namespace quorvin::marnic {

// Builds a lilv world whose LV2 path is only the given folders and loads their manifests. Each
// plug-in's URI is filed under the canonical path of its bundle folder, and the world is freed
// before returning.
std::map<std::string, std::vector<std::string>> Lv2PluginsByBundle(
    const std::vector<std::string>& folders) {
    std::map<std::string, std::vector<std::string>> plugins;
    // An empty folder list returns an empty map without creating a world.
    if (folders.empty())
        return plugins;
    std::string joined;
    // Folders are joined with ':' as an LV2 path, e.g. {"/a", "/b"} gives "/a:/b".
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
        // A bundle URI that does not parse to a local file path is skipped.
        if (bundle == nullptr)
            continue;
        std::error_code error;
        // canonical resolves symlinks and relative parts, so a bundle reached through two paths
        // gets one key. The error_code overload reports a missing path instead of throwing, and
        // that plug-in is then left out.
        const auto real = std::filesystem::canonical(bundle, error);
        // The parsed path is freed right after canonical has used it, on both the success and the
        // error path.
        lilv_free(bundle);
        if (!error)
            plugins[real.string()].emplace_back(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    }
    lilv_world_free(world);
    // Sorting makes each bundle's list independent of the order in which lilv enumerates plug-ins.
    for (auto& [bundle, uris] : plugins)
        std::sort(uris.begin(), uris.end());
    return plugins;
}

// Uses the same path joining as Lv2PluginsByBundle, but the world lives as long as the reader, so
// every ClassesOf call queries one load. An empty folder list still creates a world, with an empty
// path.
Lv2ClassReader::Lv2ClassReader(const std::vector<std::string>& folders) {
    std::string joined;
    for (const auto& folder : folders)
        joined += (joined.empty() ? "" : ":") + folder;
    world_ = lilv_world_new();
    LilvNode* path = lilv_new_string(world_, joined.c_str());
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
}

Lv2ClassReader::~Lv2ClassReader() {
    lilv_world_free(world_);
}

std::vector<std::string> Lv2ClassReader::ClassesOf(const std::string& pluginUri) const {
    std::vector<std::string> classes;
    // Both nodes are created on each call and freed at the end whether or not the plug-in is
    // found.
    LilvNode* uri = lilv_new_uri(world_, pluginUri.c_str());
    LilvNode* type = lilv_new_uri(world_, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    if (const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, uri)) {
        // A plug-in with no rdf:type values gives no node list, and the result stays empty.
        if (LilvNodes* types = lilv_plugin_get_value(plugin, type)) {
            LILV_FOREACH(nodes, it, types) {
                const LilvNode* node = lilv_nodes_get(types, it);
                // Only URI-valued types are kept; literal values are skipped.
                if (lilv_node_is_uri(node))
                    classes.emplace_back(lilv_node_as_uri(node));
            }
            lilv_nodes_free(types);
        }
    }
    lilv_node_free(type);
    lilv_node_free(uri);
    return classes;
}

}  // namespace quorvin::marnic
