// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_effect_host.h"

#include <algorithm>

#include "abstract_plugin_description.h"
#include "abstract_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"

namespace quorvin::marnic {

void* PluginEffectHost::LoadedEffect(std::uint64_t slot_id) const {
    // Answers whatever the loader holds for the slot.
    return loader_.LoadedEffect(slot_id);
}

morvane::session::EffectCopies PluginEffectHost::MakeCopies(int sample_rate, int channel_count,
                                                            int block_size) {
    return loader_.MakeCopies(sample_rate, channel_count, block_size);
}

void* PluginEffectHost::LoadEffect(std::uint64_t slot_id, const std::string& description_id,
                                   const std::vector<std::uint8_t>& state, double sample_rate,
                                   int channel_count, int block_size) {
    const std::shared_ptr<AbstractPluginDescription> description =
        scanner_.GetPluginDescriptionById(description_id);
    // An unknown description id loads nothing and answers null.
    if (!description)
        return nullptr;
    std::shared_ptr<AbstractPluginInstance> instance =
        description->CreatePluginInstance(loader_, sample_rate, channel_count, block_size);
    // If the instance cannot be made, the slot is left as it was and null is returned.
    if (!instance)
        return nullptr;
    // The saved state is applied before the loader or the engine sees the instance, so it starts
    // from its saved settings.
    instance->SetPluginState(state);
    loader_.LoadPlugin(slot_id, instance);
    // The instance is also kept in mounted_, so it stays alive after the loader replaces it in the
    // slot, until EffectDropped. The raw address returned is the handle that process_plugin casts
    // back.
    KeepMounted(instance);
    return instance.get();
}

void PluginEffectHost::EffectDropped(void* handle) {
    // The match is by address; a handle that is not mounted is ignored.
    const auto found = std::find_if(mounted_.begin(), mounted_.end(),
                                    [&](const auto& mounted) { return mounted.get() == handle; });
    if (found == mounted_.end())
        return;
    // The shared_ptr is copied before the erase, so the instance outlives its removal long enough
    // to close its editor. It is freed when `dropped` goes out of scope, unless the loader still
    // holds it.
    const std::shared_ptr<AbstractPluginInstance> dropped = *found;
    mounted_.erase(found);
    dropped->CloseEditor();
}

void PluginEffectHost::UnloadAllEffects() {
    loader_.UnloadAllPlugins();
}

void PluginEffectHost::PrepareForDevice(double sample_rate, int channel_count, int block_size) {
    loader_.PrepareAllPluginsForPlayback(sample_rate, channel_count, block_size);
}

bool PluginEffectHost::AnyStateChanged() const {
    return std::any_of(
        loader_.GetLoadedPluginPairs().begin(), loader_.GetLoadedPluginPairs().end(),
        [](const auto& pair) { return pair.second && pair.second->HasPluginStateChanged(); });
}

std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>
PluginEffectHost::TakeChangedStates() {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> changed;
    for (const auto& [slot, instance] : loader_.GetLoadedPluginPairs()) {
        if (!instance || !instance->HasPluginStateChanged())
            continue;
        // The flag is reset right after the state is read, so each change is reported once and the
        // next call returns only later changes.
        changed.emplace_back(slot, instance->GetPluginState());
        instance->ResetPluginStateChangeFlag();
    }
    return changed;
}

void PluginEffectHost::KeepMounted(std::shared_ptr<AbstractPluginInstance> instance) {
    // Instances are appended with no check for duplicates.
    mounted_.push_back(std::move(instance));
}

}  // namespace quorvin::marnic
