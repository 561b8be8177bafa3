/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>

#include "abstract_plugin_description.h"

namespace quorvin::marnic {

// The format the effects that come with the application are listed under.
inline constexpr char kBuiltInFormatName[] = "Built-in";

// Describes one of the effects that come with the application.
class BundledEffectDescription : public AbstractPluginDescription {
public:
    // Only the id, name and version vary between effects; format, category and manufacturer come
    // from the field initializers below.
    BundledEffectDescription(std::string portableId, std::string name, std::string version);

    std::string GetPortableId() const override { return portableId_; }
    // An exact, case-sensitive comparison with the stored id.
    bool PortableIdMatches(const std::string& id) const override { return id == portableId_; }
    std::string GetName() const override { return name_; }
    std::string GetFormatName() const override { return formatName_; }
    std::string GetCategory() const override { return category_; }
    std::string GetManufacturerName() const override { return manufacturerName_; }
    std::string GetVersion() const override { return version_; }
    // Both lowercase getters build a new lowercased copy on each call.
    std::string GetNameLowercase() const override;
    std::string GetManufacturerNameLowercase() const override;
    std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(
        const AudioPluginLoader& loader, double sampleRate, int numChannels,
        int maximumBlockSize) const override;

private:
    // Every built-in effect reports the same format, category and manufacturer.
    std::string formatName_ = kBuiltInFormatName;
    std::string category_ = "Built-in Effect";
    std::string manufacturerName_ = "Yarrowick";
    // The key CreatePluginInstance matches to choose which effect class to build.
    std::string portableId_;
    std::string name_;
    std::string version_;
};

}  // namespace quorvin::marnic
