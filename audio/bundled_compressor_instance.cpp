// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_compressor_instance.h"

#include "bundled_effect_editor.h"
#include "tolvik.h"

namespace quorvin::marnic {
namespace {
// Indices into the parameter list in the order the constructor gives them; reordering one without
// the other mixes up the parameters.
enum Parameter : std::size_t { kThreshold, kRatio, kAttack, kRelease, kMakeupGain };
}

BundledCompressorInstance::BundledCompressorInstance()
    : BundledEffectInstance({
          {"Threshold", " dB", -20.0, -50.0, 0.0},
          {"Ratio", ":1", 2.0, 1.0, 30.0},
          {"Attack", " ms", 10.0, 0.0, 300.0},
          {"Release", " ms", 250.0, 0.0, 300.0},
          {"Makeup Gain", " dB", 5.0, -24.0, 24.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledCompressorInstance::CreatePluginDescription() {
    // A new description is made on each call, with a fixed name and version.
    return std::make_shared<BundledEffectDescription>(kPortableId, "Compressor", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledCompressorInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

void BundledCompressorInstance::Prepare(double sampleRate, int numChannels, int maximumBlockSize) {
    numChannels_ = numChannels;
    // The dsp compressor gets the sample rate, the largest block size and the channel count before
    // any processSample call.
    compressor_.prepare({sampleRate, static_cast<juce::uint32>(maximumBlockSize),
                         static_cast<juce::uint32>(numChannels)});
    // Pushes the current threshold, ratio, attack and release into the freshly prepared
    // compressor.
    UpdateParameters();
}

void BundledCompressorInstance::Process(float* buffer, int numChannels, int numFrames) {
    ApplyChangedParameters();
    // With a channel count other than the one prepared, the block passes through untouched.
    if (numChannels != numChannels_)
        return;
    // Makeup is read once per block and applied after the compressor, which is why
    // UpdateParameters never passes it on.
    const float makeup =
        tolvik_decibel_to_magnitude(static_cast<float>(ParameterValue(kMakeupGain)));
    for (int frame = 0; frame < numFrames; ++frame) {
        // Samples are interleaved: with 2 channels, frame 3 starts at index 6.
        float* samples = buffer + static_cast<std::ptrdiff_t>(frame) * numChannels;
        for (int channel = 0; channel < numChannels; ++channel) {
            samples[channel] = compressor_.processSample(channel, samples[channel]) * makeup;
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledCompressorInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 190, kBundledEffectEditorQmlUrl, "Compressor",
                                                 GetParameters());
}

void BundledCompressorInstance::UpdateParameters() {
    compressor_.setThreshold(static_cast<float>(ParameterValue(kThreshold)));
    compressor_.setRatio(static_cast<float>(ParameterValue(kRatio)));
    compressor_.setAttack(static_cast<float>(ParameterValue(kAttack)));
    compressor_.setRelease(static_cast<float>(ParameterValue(kRelease)));
}

}  // namespace quorvin::marnic
