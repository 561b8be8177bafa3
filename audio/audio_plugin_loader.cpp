// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_loader.h"

#include <utility>

#include "abstract_plugin_description.h"
#include "plugin_search_folders.h"

namespace quorvin::marnic {

// Creates JUCE's message manager before any format is added, then registers every default format
// and widens the LV2 format's search to the extra folders.
AudioPluginLoader::AudioPluginLoader()
    : formatManager_(std::make_unique<juce::AudioPluginFormatManager>()) {
    juce::MessageManager::getInstance();
    formatManager_->addDefaultFormats();
    // JUCE's LV2 format knows only its fixed folders; the scanner lists what it
    // finds in LV2_PATH or every standard folder, and all of it must be creatable.
    juce::FileSearchPath lv2Folders;
    // Only folders beyond JUCE's own LV2 defaults are collected; when there are none, the loop
    // below changes no format.
    for (const auto& folder : Lv2FoldersBeyondJuceDefaults(Lv2SearchFolders()))
        lv2Folders.add(juce::File(juce::String::fromUTF8(folder.c_str())));
    for (auto* format : formatManager_->getFormats()) {
        // The true and false ask for a recursive search and leave out plug-ins that need
        // asynchronous instantiation.
        if (lv2Folders.getNumPaths() > 0 &&
            format->getName() == juce::LV2PluginFormat::getFormatName())
            format->searchPathsForPlugins(lv2Folders, true, false);
    }
    plugins_.max_load_factor(1.0f);
}

morvane::session::EffectCopies AudioPluginLoader::MakeCopies(int sample_rate, int channel_count,
                                                             int block_size) {
    morvane::session::EffectCopies copies;
    // A slot whose instance has no description, or whose copy cannot be created, is skipped, so
    // the copies may hold fewer pairs than plugins_ has slots.
    for (const auto& [slot, live] : plugins_) {
        const std::shared_ptr<AbstractPluginDescription> description = live->GetPluginDescription();
        if (!description)
            continue;
        std::unique_ptr<AbstractPluginInstance> copy =
            description->CreatePluginInstance(*this, sample_rate, channel_count, block_size);
        if (!copy)
            continue;
        live->CopyPluginStateTo(*copy);
        // The pair's pointers do not own: the copy lives through copies.owned, and the live
        // instance through this map's entry.
        copies.pairs.emplace_back(live.get(), copy.get());
        copies.owned.push_back(std::shared_ptr<AbstractPluginInstance>(std::move(copy)));
    }
    return copies;
}

void AudioPluginLoader::LoadPlugin(uint64_t slotId,
                                   std::shared_ptr<AbstractPluginInstance> instance) {
    // Loading into a taken slot replaces its instance; the old one lives on only while something,
    // such as a published list, still holds it.
    plugins_[slotId] = std::move(instance);
    Publish();
}

void AudioPluginLoader::UnloadPlugin(uint64_t slotId) {
    plugins_.erase(slotId);
    Publish();
}

void AudioPluginLoader::UnloadAllPlugins() {
    plugins_.clear();
    Publish();
}

// Every change swaps in a fresh list without null entries, so a reader holding the previous list
// keeps a consistent set.
void AudioPluginLoader::Publish() {
    auto list = std::make_shared<InstanceList>();
    list->reserve(plugins_.size());
    for (const auto& [slot, instance] : plugins_) {
        if (instance)
            list->push_back(instance);
    }
    published_.store(std::move(list));
}

void AudioPluginLoader::PrepareAllPluginsForPlayback(double sampleRate, int numChannels,
                                                     int maximumBlockSize) {
    // The list as last published: the main thread may be changing the map.
    const std::shared_ptr<const InstanceList> list = published_.load();
    // Holding `list` keeps each instance alive through the loop, even if the main thread unloads
    // it meanwhile.
    for (const auto& instance : *list)
        instance->Prepare(sampleRate, numChannels, maximumBlockSize);
}

std::vector<std::shared_ptr<AbstractPluginInstance>> AudioPluginLoader::GetLoadedPlugins() const {
    std::vector<std::shared_ptr<AbstractPluginInstance>> result;
    result.reserve(plugins_.size());
    for (const auto& [slotId, instance] : plugins_)
        result.push_back(instance);
    return result;
}

// A raw, non-owning pointer; null for an unknown slot or for a slot loaded with a null instance.
AbstractPluginInstance* AudioPluginLoader::GetLoadedPlugin(uint64_t slotId) const {
    const auto found = plugins_.find(slotId);
    return found == plugins_.end() ? nullptr : found->second.get();
}

}  // namespace quorvin::marnic
