/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "abstract_plugin_instance.h"
#include "effect_lookup.h"
#include "offline_effects.h"

namespace quorvin::marnic {

// The live effect instances, keyed by the model's plug-in slot id. Main thread only
// (the engine holds raw handles and never touches this map), except
// PrepareAllPluginsForPlayback, which a device restarting on its own thread calls:
// it reads a copy of the list that every change publishes, never the map.
class AudioPluginLoader : public morvane::session::EffectLookup,
                          public morvane::session::OfflineEffects {
public:
    using PluginMap = std::unordered_map<uint64_t, std::shared_ptr<AbstractPluginInstance>>;

    AudioPluginLoader();

    // The engine's handle is the instance itself (process_plugin takes it back).
    void* LoadedEffect(std::uint64_t slot_id) const override { return GetLoadedPlugin(slot_id); }
    // Second instances of the loaded effects with their live state, for an export
    // or a measurement of what is heard.
    morvane::session::EffectCopies MakeCopies(int sample_rate, int channel_count,
                                              int block_size) override;

    juce::AudioPluginFormatManager& GetPluginFormatManager() const { return *formatManager_; }

    void LoadPlugin(uint64_t slotId, std::shared_ptr<AbstractPluginInstance> instance);
    void UnloadPlugin(uint64_t slotId);
    void UnloadAllPlugins();
    // Any thread.
    void PrepareAllPluginsForPlayback(double sampleRate, int numChannels, int maximumBlockSize);

    std::vector<std::shared_ptr<AbstractPluginInstance>> GetLoadedPlugins() const;
    AbstractPluginInstance* GetLoadedPlugin(uint64_t slotId) const;
    const PluginMap& GetLoadedPluginPairs() const { return plugins_; }

private:
    // JUCE creates instances through a non-const manager; the loader lends it out.
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager_;
    PluginMap plugins_;
    using InstanceList = std::vector<std::shared_ptr<AbstractPluginInstance>>;
    std::atomic<std::shared_ptr<const InstanceList>> published_{std::make_shared<InstanceList>()};
    void Publish();
};

}  // namespace quorvin::marnic
