/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>

#include "biquad.h"
#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// Turns down one band (the sibilance of "s" sounds) while it is louder than the
// threshold, by as much as brings it back to the threshold and at most by the set
// reduction. Both channels share one gain, so the stereo image stays put.
class BundledDeEsserInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:DeEsser";
    static constexpr int kMaximumChannels = 2;

    BundledDeEsserInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override;
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    struct Channel {
        // Two narrow band-passes in a row to hear the band, one wider to cut it.
        std::array<Biquad, 2> detector;
        Biquad band;
    };

    double sampleRate_ = 48000.0;
    int numChannels_ = 0;
    std::array<Channel, kMaximumChannels> channels_;
    double threshold_ = 0.0;  // linear
    double floorGain_ = 1.0;  // the deepest cut, linear
    double envelope_ = 0.0;   // the band's peak level
    double gain_ = 1.0;       // smoothed band gain
    double releaseCoefficient_ = 0.0;
    double gainCoefficient_ = 0.0;
};

}  // namespace quorvin::marnic
