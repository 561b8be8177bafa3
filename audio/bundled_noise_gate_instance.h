/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// Runs juce::dsp::NoiseGate as a bundled effect with threshold, ratio, attack and release. It
// processes interleaved samples in place, one at a time, so unlike the limiter it keeps no scratch
// buffer.
class BundledNoiseGateInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:NoiseGate";

    BundledNoiseGateInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override { gate_.reset(); }
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    // Set by Prepare. Process only runs on blocks with exactly this many channels.
    int numChannels_ = 0;
    juce::dsp::NoiseGate<float> gate_;
};

}  // namespace quorvin::marnic
