// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_noise_gate_instance.h"

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
// Indices into the constructor's parameter list, in the same order. UpdateParameters reads each
// gate setting by its index.
enum Parameter : std::size_t { kThreshold, kRatio, kAttack, kRelease };
}

BundledNoiseGateInstance::BundledNoiseGateInstance()
    : BundledEffectInstance({
          {"Threshold", " dB", -40.0, -90.0, 0.0},
          {"Ratio", ":1", 10.0, 1.0, 100.0},
          {"Attack", " ms", 200.0, 0.0, 500.0},
          {"Release", " ms", 1000.0, 0.0, 1500.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledNoiseGateInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "Noise Gate", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledNoiseGateInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

void BundledNoiseGateInstance::Prepare(double sampleRate, int numChannels, int maximumBlockSize) {
    // Stored as given, without clamping. A count of zero or less makes every Process call return
    // early.
    numChannels_ = numChannels;
    gate_.prepare({sampleRate, static_cast<juce::uint32>(maximumBlockSize),
                   static_cast<juce::uint32>(numChannels)});
    UpdateParameters();
}

void BundledNoiseGateInstance::Process(float* buffer, int numChannels, int numFrames) {
    // Runs before the channel check, so parameter changes are taken even when the block is
    // skipped.
    ApplyChangedParameters();
    if (numChannels != numChannels_ || numChannels <= 0)
        return;
    // Works directly on the interleaved buffer: each frame's samples start at frame × numChannels.
    // Because processSample keeps its state per channel index, no scratch copy is needed and
    // numFrames is not checked against the prepared block size.
    for (int frame = 0; frame < numFrames; ++frame) {
        float* samples = buffer + static_cast<std::ptrdiff_t>(frame) * numChannels;
        for (int channel = 0; channel < numChannels; ++channel) {
            samples[channel] = gate_.processSample(channel, samples[channel]);
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledNoiseGateInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 160, kBundledEffectEditorQmlUrl, "Noise Gate",
                                                 GetParameters());
}

// Sets all four gate values from the current parameters. Prepare calls this after the gate is
// prepared.
void BundledNoiseGateInstance::UpdateParameters() {
    gate_.setThreshold(static_cast<float>(ParameterValue(kThreshold)));
    gate_.setRatio(static_cast<float>(ParameterValue(kRatio)));
    gate_.setAttack(static_cast<float>(ParameterValue(kAttack)));
    gate_.setRelease(static_cast<float>(ParameterValue(kRelease)));
}

}  // namespace quorvin::marnic
