// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_limiter_instance.h"

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
// Indices into the parameter list passed to the base constructor, so their order must match it:
// kThreshold reads entry 0 and kRelease reads entry 1.
enum Parameter : std::size_t { kThreshold, kRelease };
}

// Each entry gives a parameter name, its unit suffix and three numbers. UpdateParameters reads
// entries by position through the Parameter enum above, so reordering this list changes which
// limiter setting each value drives.
BundledLimiterInstance::BundledLimiterInstance()
    : BundledEffectInstance({
          {"Threshold", " dB", 0.0, -50.0, 0.0},
          {"Release", " ms", 0.0, 0.0, 300.0},
      }) {}

std::shared_ptr<BundledEffectDescription> BundledLimiterInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "Limiter", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledLimiterInstance::GetPluginDescription() const {
    return CreatePluginDescription();
}

void BundledLimiterInstance::Prepare(double sampleRate, int numChannels, int maximumBlockSize) {
    // Negative counts clamp to zero, so the size_t casts below cannot wrap. With zero channels,
    // every later Process call returns early.
    numChannels_ = std::max(numChannels, 0);
    maximumBlockSize_ = std::max(maximumBlockSize, 0);
    // Holds one contiguous scratch area of channels × block size floats. For example, 2 channels
    // with a 512-frame block give 1024 floats, and channel 1 starts at offset 512.
    deinterleaved_.assign(
        static_cast<std::size_t>(numChannels_) * static_cast<std::size_t>(maximumBlockSize_), 0.0f);
    channelPointers_.resize(static_cast<std::size_t>(numChannels_));
    for (int channel = 0; channel < numChannels_; ++channel) {
        // The pointers are rebuilt on every Prepare because assign may reallocate the storage and
        // leave old pointers dangling.
        channelPointers_[static_cast<std::size_t>(channel)] =
            deinterleaved_.data() + static_cast<std::ptrdiff_t>(channel) * maximumBlockSize_;
    }
    // The limiter gets the same clamped sizes as the scratch area, so it never expects more frames
    // than a channel holds.
    limiter_.prepare({sampleRate, static_cast<juce::uint32>(maximumBlockSize_),
                      static_cast<juce::uint32>(numChannels_)});
    // Pushes the current parameter values into the freshly prepared limiter.
    UpdateParameters();
}

void BundledLimiterInstance::Process(float* buffer, int numChannels, int numFrames) {
    // Runs before the size check, so changed parameters are taken even for a block that is then
    // left untouched.
    ApplyChangedParameters();
    // A block longer than the prepared size would overrun the scratch channels. That case, a
    // different channel count or an empty block leaves the buffer as it came in.
    if (numChannels != numChannels_ || numFrames > maximumBlockSize_ || numChannels <= 0 ||
        numFrames <= 0)
        return;
    // Copies interleaved input to one array per channel. Frame f of channel c sits at f ×
    // numChannels + c, so in stereo, frame 3 of the right channel is index 7.
    for (int frame = 0; frame < numFrames; ++frame) {
        for (int channel = 0; channel < numChannels; ++channel) {
            channelPointers_[static_cast<std::size_t>(channel)][frame] =
                buffer[frame * numChannels + channel];
        }
    }
    juce::dsp::AudioBlock<float> block(channelPointers_.data(),
                                       static_cast<std::size_t>(numChannels),
                                       static_cast<std::size_t>(numFrames));
    // The limiter overwrites the scratch channels in place.
    limiter_.process(juce::dsp::ProcessContextReplacing<float>(block));
    // Copies the result back into the interleaved buffer, using the same indexing as the copy in.
    for (int frame = 0; frame < numFrames; ++frame) {
        for (int channel = 0; channel < numChannels; ++channel) {
            buffer[frame * numChannels + channel] =
                channelPointers_[static_cast<std::size_t>(channel)][frame];
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledLimiterInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 100, kBundledEffectEditorQmlUrl, "Limiter",
                                                 GetParameters());
}

// Converts the double parameter values to the float the limiter takes. Prepare calls this once its
// limiter is ready.
void BundledLimiterInstance::UpdateParameters() {
    limiter_.setThreshold(static_cast<float>(ParameterValue(kThreshold)));
    limiter_.setRelease(static_cast<float>(ParameterValue(kRelease)));
}

}  // namespace quorvin::marnic
