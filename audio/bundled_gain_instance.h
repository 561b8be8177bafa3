/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// A gain stage with polarity inversion: a plain multiplication.
class BundledGainInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:Gain";

    BundledGainInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override {}
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    // Both parameters are read in Process.
    void UpdateParameters() override {}
};

}  // namespace quorvin::marnic
