// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_gain_instance.h"

#include "bundled_effect_editor.h"
#include "tolvik.h"

namespace quorvin::marnic {
namespace {
// Indexes into the parameter list; the order must match the constructor.
enum Parameter : std::size_t { kAmount, kInversePolarity };
}

// Amount defaults to 0 dB in a range of -96 to 24; Inverse Polarity is a switch that starts off.
BundledGainInstance::BundledGainInstance()
    : BundledEffectInstance({
          {"Amount", " dB", 0.0, -96.0, 24.0},
          {"Inverse Polarity", false},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledGainInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "Gain", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledGainInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

// Nothing depends on rate or channel count, and UpdateParameters does nothing.
void BundledGainInstance::Prepare(double, int, int) {
    UpdateParameters();
}

void BundledGainInstance::Process(float* buffer, int numChannels, int numFrames) {
    if (numChannels <= 0 || numFrames <= 0)
        return;
    // The factor is computed anew from the current value every block, so changes apply without
    // ApplyChangedParameters.
    float gain = tolvik_decibel_to_magnitude(static_cast<float>(ParameterValue(kAmount)));
    if (GetParameters()[kInversePolarity].IsOn())
        gain = -gain;
    // Every interleaved sample gets the same factor, so the channel layout does not matter; the
    // product is taken in ptrdiff_t so it cannot overflow int.
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(numChannels) * numFrames;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        buffer[i] *= gain;
}

// The editor edits this instance's own parameter vector.
std::unique_ptr<BundledEffectEditor> BundledGainInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 100, kBundledEffectEditorQmlUrl, "Gain",
                                                 GetParameters());
}

}  // namespace quorvin::marnic
