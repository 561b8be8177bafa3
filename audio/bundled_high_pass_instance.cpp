// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_high_pass_instance.h"

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
// Indexes into the parameter list; the order must match the constructor.
enum Parameter : std::size_t { kCutoff, kSlope };

// The Q of each second-order section of a Butterworth filter: one section for
// 12 dB per octave, two for 24.
constexpr double kSecondOrderQ = 0.70710678118654752;
// Two sections with these Qs in series make one fourth-order Butterworth response; the lone
// section's Q is 1/√2.
constexpr std::array<double, 2> kFourthOrderQ{0.54119610014619699, 1.3065629648763766};
}  // namespace

// Cut-off defaults to 80 Hz within 40 to 300; Slope is a choice of 12 or 24, defaulting to 24.
BundledHighPassInstance::BundledHighPassInstance()
    : BundledEffectInstance({
          {"Cut-off", " Hz", 80.0, 40.0, 300.0},
          {"Slope", " dB/oct", {12.0, 24.0}, 24.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledHighPassInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "High-Pass Filter", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledHighPassInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

// Coefficients are computed for the new rate first, and then the filter history is cleared.
void BundledHighPassInstance::Prepare(double sampleRate, int numChannels, int) {
    sampleRate_ = sampleRate;
    numChannels_ = numChannels;
    UpdateParameters();
    Reset();
}

// Both sections of every channel are cleared, including any that are not running.
void BundledHighPassInstance::Reset() {
    for (auto& channel : filters_) {
        for (Biquad& section : channel)
            section.Reset();
    }
}

void BundledHighPassInstance::Process(float* buffer, int numChannels, int numFrames) {
    // Pending edits are applied before the checks, so they are taken up even if the block is
    // skipped.
    ApplyChangedParameters();
    // A channel count other than the prepared one leaves the buffer unfiltered.
    if (numChannels != numChannels_ || numChannels <= 0 || numChannels > kMaximumChannels)
        return;
    for (int channel = 0; channel < numChannels; ++channel) {
        auto& sections = filters_[static_cast<std::size_t>(channel)];
        // Samples are interleaved: channel c sits at c, c + n, c + 2n; in stereo the left channel
        // is at 0, 2, 4.
        float* samples = buffer + channel;
        // The section count is chosen once per channel, not per sample.
        if (sections_ == 1) {
            for (int frame = 0; frame < numFrames; ++frame, samples += numChannels)
                *samples = static_cast<float>(sections[0].Process(*samples));
        } else {
            for (int frame = 0; frame < numFrames; ++frame, samples += numChannels)
                *samples = static_cast<float>(sections[1].Process(sections[0].Process(*samples)));
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledHighPassInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 100, kBundledEffectEditorQmlUrl,
                                                 "High-Pass Filter", GetParameters());
}

void BundledHighPassInstance::UpdateParameters() {
    const double cutoff = ParameterValue(kCutoff);
    // The 18 dB cut sits between the two choices, so 24 gives two sections and 12 gives one.
    const bool steep = ParameterValue(kSlope) > 18.0;
    const int sections = steep ? 2 : 1;
    // A change in either direction clears the second section, so a filter joining at 24 dB never
    // starts from old samples.
    if (sections != sections_) {
        // The second section starts from rest when it joins.
        for (auto& channel : filters_)
            channel[1].Reset();
    }
    sections_ = sections;
    for (auto& channel : filters_) {
        if (steep) {
            channel[0].SetCoefficients(Biquad::HighPass(sampleRate_, cutoff, kFourthOrderQ[0]));
            channel[1].SetCoefficients(Biquad::HighPass(sampleRate_, cutoff, kFourthOrderQ[1]));
        } else {
            // At 12 dB the second section keeps its old coefficients; it is not run, and both
            // sections are recomputed when the slope goes back to 24.
            channel[0].SetCoefficients(Biquad::HighPass(sampleRate_, cutoff, kSecondOrderQ));
        }
    }
}

}  // namespace quorvin::marnic
