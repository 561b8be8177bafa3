// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_de_esser_instance.h"

#include <algorithm>
#include <cmath>

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
enum Parameter : std::size_t { kFrequency, kThreshold, kReduction };

constexpr double kDetectorQ = 2.0;
// Wide enough to take the whole hiss of an "s", which spreads over an octave or so.
constexpr double kBandQ = 1.4;
constexpr double kReleaseSeconds = 0.06;
// Fast enough to catch the start of an "s", slow enough not to buzz.
constexpr double kGainSmoothingSeconds = 0.002;

double OnePole(double seconds, double sampleRate) {
    return std::exp(-1.0 / (seconds * sampleRate));
}
}  // namespace

BundledDeEsserInstance::BundledDeEsserInstance()
    : BundledEffectInstance({
          {"Frequency", " kHz", 6.0, 3.0, 10.0},
          {"Threshold", " dB", -30.0, -60.0, 0.0},
          {"Reduction", " dB", -6.0, -12.0, 0.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledDeEsserInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "De-Esser", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledDeEsserInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

void BundledDeEsserInstance::Prepare(double sampleRate, int numChannels, int) {
    sampleRate_ = sampleRate;
    numChannels_ = numChannels;
    releaseCoefficient_ = OnePole(kReleaseSeconds, sampleRate);
    gainCoefficient_ = OnePole(kGainSmoothingSeconds, sampleRate);
    UpdateParameters();
    Reset();
}

void BundledDeEsserInstance::Reset() {
    for (Channel& channel : channels_) {
        for (Biquad& stage : channel.detector)
            stage.Reset();
        channel.band.Reset();
    }
    envelope_ = 0.0;
    gain_ = 1.0;
}

void BundledDeEsserInstance::Process(float* buffer, int numChannels, int numFrames) {
    ApplyChangedParameters();
    if (numChannels != numChannels_ || numChannels <= 0 || numChannels > kMaximumChannels)
        return;
    std::array<double, kMaximumChannels> band{};
    for (int frame = 0; frame < numFrames; ++frame) {
        float* samples = buffer + static_cast<std::ptrdiff_t>(frame) * numChannels;
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c) {
            Channel& channel = channels_[static_cast<std::size_t>(c)];
            const double x = samples[c];
            const double heard = channel.detector[1].Process(channel.detector[0].Process(x));
            peak = std::max(peak, std::abs(heard));
            band[static_cast<std::size_t>(c)] = channel.band.Process(x);
        }
        envelope_ = std::max(peak, envelope_ * releaseCoefficient_);
        // An infinite ratio down to the floor: a band over the threshold is brought
        // back to it, unless that needs more than the set reduction.
        const double target =
            envelope_ > threshold_ ? std::max(floorGain_, threshold_ / envelope_) : 1.0;
        gain_ = target + (gain_ - target) * gainCoefficient_;
        // The band-pass has unity gain and no phase shift at its centre, so taking
        // (1 - gain) of it away leaves exactly `gain` of a tone there.
        const double cut = 1.0 - gain_;
        for (int c = 0; c < numChannels; ++c)
            samples[c] = static_cast<float>(samples[c] - cut * band[static_cast<std::size_t>(c)]);
    }
}

std::unique_ptr<BundledEffectEditor> BundledDeEsserInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 130, kBundledEffectEditorQmlUrl, "De-Esser",
                                                 GetParameters());
}

void BundledDeEsserInstance::UpdateParameters() {
    // The band stays below Nyquist at low sample rates.
    const double frequency = std::min(ParameterValue(kFrequency) * 1000.0, 0.45 * sampleRate_);
    for (Channel& channel : channels_) {
        for (Biquad& stage : channel.detector)
            stage.SetCoefficients(Biquad::BandPass(sampleRate_, frequency, kDetectorQ));
        channel.band.SetCoefficients(Biquad::BandPass(sampleRate_, frequency, kBandQ));
    }
    threshold_ = std::pow(10.0, ParameterValue(kThreshold) / 20.0);
    floorGain_ = std::pow(10.0, ParameterValue(kReduction) / 20.0);
}

}  // namespace quorvin::marnic
