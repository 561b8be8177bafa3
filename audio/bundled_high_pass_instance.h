/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>

#include "biquad.h"
#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// Removes rumble: a Butterworth high-pass of 12 or 24 dB per octave.
class BundledHighPassInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:HighPass";
    static constexpr int kMaximumChannels = 2;

    BundledHighPassInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override;
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    double sampleRate_ = 48000.0;
    int numChannels_ = 0;
    int sections_ = 2;
    // Two sections per channel; the second only runs at 24 dB per octave.
    std::array<std::array<Biquad, 2>, kMaximumChannels> filters_;
};

}  // namespace quorvin::marnic
