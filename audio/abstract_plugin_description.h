/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <string>

namespace quorvin::marnic {

class AbstractPluginInstance;
class AudioPluginLoader;

// What an effect is, and how to make a new instance of it.
class AbstractPluginDescription {
public:
    virtual ~AbstractPluginDescription() = default;

    // The identifier that a project stores for a plug-in slot.
    virtual std::string GetPortableId() const = 0;
    virtual bool PortableIdMatches(const std::string& id) const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetFormatName() const = 0;
    virtual std::string GetCategory() const = 0;
    virtual std::string GetManufacturerName() const = 0;
    virtual std::string GetVersion() const = 0;
    virtual std::string GetNameLowercase() const = 0;
    virtual std::string GetManufacturerNameLowercase() const = 0;
    // A new instance, already prepared with these values, or null.
    virtual std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(
        const AudioPluginLoader& loader, double sampleRate, int numChannels,
        int maximumBlockSize) const = 0;
};

}  // namespace quorvin::marnic
