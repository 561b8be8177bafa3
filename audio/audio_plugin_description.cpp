// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_description.h"

#include <cstdio>
#include <utility>

#include "audio_plugin_instance.h"
#include "audio_plugin_loader.h"

namespace quorvin::marnic {
namespace {

// JUCE's toStdString yields UTF-8, the encoding every string of the abstract interface uses.
std::string utf8(const juce::String& text) {
    return text.toStdString();
}

}  // namespace

AudioPluginDescription::AudioPluginDescription(juce::PluginDescription description)
    : description_(std::move(description)) {}

// The identifier is made by JUCE's description, and PortableIdMatches also asks JUCE, so a stored
// id is never compared with plain string equality.
std::string AudioPluginDescription::GetPortableId() const {
    return utf8(description_.createIdentifierString());
}

bool AudioPluginDescription::PortableIdMatches(const std::string& id) const {
    return description_.matchesIdentifierString(juce::String::fromUTF8(id.c_str()));
}

std::string AudioPluginDescription::GetName() const {
    return utf8(description_.name);
}
std::string AudioPluginDescription::GetFormatName() const {
    return utf8(description_.pluginFormatName);
}
std::string AudioPluginDescription::GetCategory() const {
    return utf8(description_.category);
}
std::string AudioPluginDescription::GetManufacturerName() const {
    return utf8(description_.manufacturerName);
}
std::string AudioPluginDescription::GetVersion() const {
    return utf8(description_.version);
}
// Lowercased by JUCE before the conversion, so callers can compare or search without case.
std::string AudioPluginDescription::GetNameLowercase() const {
    return utf8(description_.name.toLowerCase());
}
std::string AudioPluginDescription::GetManufacturerNameLowercase() const {
    return utf8(description_.manufacturerName.toLowerCase());
}

std::unique_ptr<AbstractPluginInstance> AudioPluginDescription::CreatePluginInstance(
    const AudioPluginLoader& loader, double sampleRate, int numChannels,
    int maximumBlockSize) const {
    juce::String error;
    // The format manager builds the plug-in at this rate and block size; on failure it leaves its
    // reason in error.
    auto processor = loader.GetPluginFormatManager().createPluginInstance(description_, sampleRate,
                                                                          maximumBlockSize, error);
    // A failed creation prints the plug-in's name with JUCE's reason and gives null, as the
    // interface allows.
    if (!processor) {
        std::printf("[ERROR] failed to create plugin instance for '%s': %s\n",
                    description_.name.toRawUTF8(), error.toRawUTF8());
        return nullptr;
    }
    auto instance = std::make_unique<AudioPluginInstance>(std::move(processor));
    // The channel count only reaches Prepare here, because the format manager takes none. The
    // caller therefore receives an instance that is already prepared.
    instance->Prepare(sampleRate, numChannels, maximumBlockSize);
    return instance;
}

}  // namespace quorvin::marnic
