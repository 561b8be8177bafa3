/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bundled_effect_description.h"
#include "bundled_effect_instance.h"

struct SpeexPreprocessState_;

namespace quorvin::marnic {

// Speech noise suppression by speexdsp's preprocessor, one state per channel.
// The preprocessor takes whole 10 ms frames and answers each with the one before,
// so the output runs two frames behind the input: the latency this effect reports.
class BundledNoiseReductionInstance : public BundledEffectInstance {
public:
    static constexpr const char* kPortableId = "MorvaneFX:NoiseReduction";

    BundledNoiseReductionInstance();
    ~BundledNoiseReductionInstance() override;
    static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();

    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
    void Prepare(double sampleRate, int numChannels, int maximumBlockSize) override;
    void Process(float* buffer, int numChannels, int numFrames) override;
    void Reset() override;
    int GetLatencySamples() const override;
    std::unique_ptr<BundledEffectEditor> CreateEditor() override;
    void UpdateParameters() override;

private:
    struct StateDeleter {
        void operator()(SpeexPreprocessState_* state) const;
    };
    struct Channel {
        std::unique_ptr<SpeexPreprocessState_, StateDeleter> state;
        std::vector<int16_t> input;  // the frame being filled
        std::vector<float> output;   // the last frame processed, being played out
    };

    void ProcessFrame(Channel& channel);

    int numChannels_ = 0;
    int frameSize_ = 0;
    int position_ = 0;
    std::vector<Channel> channels_;
};

}  // namespace quorvin::marnic
