/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

namespace quorvin::marnic {

// Runs juce::dsp::Limiter as a bundled effect with threshold and release parameters. Prepare must
// run before Process, because Process copies each interleaved block into per-channel scratch
// arrays sized by Prepare.
class BundledLimiterInstance : public BundledEffectInstance {
public:
    // The identifier given to every description that CreatePluginDescription builds.
    static constexpr const char* kPortableId = "MorvaneFX:Limiter";

    BundledLimiterInstance();
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override { limiter_.reset(); }
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    // Set by Prepare. Process only handles blocks with exactly this many channels.
    int numChannels_ = 0;
    // Set by Prepare. Process skips any block with more frames than this.
    int maximumBlockSize_ = 0;
    // Channel-after-channel copy of a block: the limiter works on whole channels.
    std::vector<float> deinterleaved_;
    // One pointer per channel into deinterleaved_, forming the channel list the limiter's audio
    // block is built on.
    std::vector<float*> channelPointers_;
    juce::dsp::Limiter<float> limiter_;
};

}  // namespace quorvin::marnic
