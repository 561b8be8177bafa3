// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_hum_removal_instance.h"

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
enum Parameter : std::size_t { kMains, kDepth };

// Every notch is a tenth of the mains frequency wide (5 Hz at 50 Hz): narrow
// enough to leave a voice beside it alone, wide enough for mains that drift a
// little. The same width at every multiple keeps the notches out of each other's way.
constexpr double kNotchQAtMains = 10.0;
}  // namespace

BundledHumRemovalInstance::BundledHumRemovalInstance()
    : BundledEffectInstance({
          {"Mains", " Hz", {50.0, 60.0}, 50.0},
          {"Depth", " dB", -30.0, -60.0, -6.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledHumRemovalInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "Hum Removal", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledHumRemovalInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

void BundledHumRemovalInstance::Prepare(double sampleRate, int numChannels, int) {
    sampleRate_ = sampleRate;
    numChannels_ = numChannels;
    UpdateParameters();
    Reset();
}

void BundledHumRemovalInstance::Reset() {
    for (auto& channel : notches_) {
        for (Biquad& notch : channel)
            notch.Reset();
    }
}

void BundledHumRemovalInstance::Process(float* buffer, int numChannels, int numFrames) {
    ApplyChangedParameters();
    if (numChannels != numChannels_ || numChannels <= 0 || numChannels > kMaximumChannels)
        return;
    for (int channel = 0; channel < numChannels; ++channel) {
        auto& notches = notches_[static_cast<std::size_t>(channel)];
        float* samples = buffer + channel;
        for (int frame = 0; frame < numFrames; ++frame, samples += numChannels) {
            double x = *samples;
            for (int i = 0; i < activeNotches_; ++i)
                x = notches[static_cast<std::size_t>(i)].Process(x);
            *samples = static_cast<float>(x);
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledHumRemovalInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 100, kBundledEffectEditorQmlUrl,
                                                 "Hum Removal", GetParameters());
}

void BundledHumRemovalInstance::UpdateParameters() {
    const double mains = ParameterValue(kMains);
    const double depth = ParameterValue(kDepth);
    // A multiple at or above Nyquist has nothing to remove (and no valid filter).
    activeNotches_ = 0;
    for (int harmonic = 1; harmonic <= kNotchCount; ++harmonic) {
        const double frequency = mains * harmonic;
        if (frequency >= 0.45 * sampleRate_)
            break;
        for (auto& channel : notches_) {
            channel[static_cast<std::size_t>(harmonic - 1)].SetCoefficients(
                Biquad::Dip(sampleRate_, frequency, kNotchQAtMains * harmonic, depth));
        }
        activeNotches_ = harmonic;
    }
}

}  // namespace quorvin::marnic
