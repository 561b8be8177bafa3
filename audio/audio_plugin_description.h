/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "abstract_plugin_description.h"

namespace quorvin::marnic {

// One scanned plug-in (VST3 or LV2), as JUCE describes it.
class AudioPluginDescription : public AbstractPluginDescription {
public:
    // Moved in and kept for the object's whole life; every getter reads from this copy.
    explicit AudioPluginDescription(juce::PluginDescription description);

    std::string GetPortableId() const override;
    bool PortableIdMatches(const std::string& id) const override;
    std::string GetName() const override;
    std::string GetFormatName() const override;
    std::string GetCategory() const override;
    std::string GetManufacturerName() const override;
    std::string GetVersion() const override;
    std::string GetNameLowercase() const override;
    std::string GetManufacturerNameLowercase() const override;
    std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(
        const AudioPluginLoader& loader, double sampleRate, int numChannels,
        int maximumBlockSize) const override;

    // Gives the full JUCE description to code that needs fields the abstract interface lacks. The
    // reference stays valid only while this object lives.
    const juce::PluginDescription& GetJuceDescription() const { return description_; }

private:
    // The only state. Every member function is const, so it never changes after construction.
    juce::PluginDescription description_;
};

}  // namespace quorvin::marnic
