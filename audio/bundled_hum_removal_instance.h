/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>

#include "biquad.h"
#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// Mains hum: narrow cuts at 50 or 60 Hz and the next four multiples of it.
class BundledHumRemovalInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:HumRemoval";
    static constexpr int kMaximumChannels = 2;
    // At most the mains frequency and four multiples of it: 50, 100, 150, 200 and 250 Hz at 50 Hz
    // mains.
    static constexpr int kNotchCount = 5;

    BundledHumRemovalInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override;
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    // Used until Prepare supplies the host's rate.
    double sampleRate_ = 48000.0;
    int numChannels_ = 0;
    // How many leading notches run per sample; UpdateParameters lowers it when a multiple reaches
    // 0.45 times the sample rate.
    int activeNotches_ = kNotchCount;
    // One notch per multiple of the mains frequency for each channel, with the same coefficients
    // in every channel.
    std::array<std::array<Biquad, kNotchCount>, kMaximumChannels> notches_;
};

}  // namespace quorvin::marnic
