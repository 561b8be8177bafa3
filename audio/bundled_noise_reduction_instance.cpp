// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_noise_reduction_instance.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>

#include "bundled_effect_editor.h"

namespace quorvin::marnic {
namespace {
// The index of the single suppression amount, the only entry in the constructor's list.
enum Parameter : std::size_t { kAmount };

// The preprocessor's frame: 10 ms, the shortest it is made for.
constexpr double kFrameSeconds = 0.01;
// Frames wait to be whole here, and the preprocessor's overlap-add hands back the
// frame before the one it was given.
constexpr int kFramesOfLatency = 2;
// Maps float samples to int16 and back. A value of 1.0 scales to 32768, which Process clamps to
// 32767, and −1.0 scales to −32768.
constexpr float kInt16Scale = 32768.0f;

// speex_preprocess_ctl takes its value by pointer, so this passes the address of a local copy and
// callers can pass plain constants.
void Control(SpeexPreprocessState* state, int request, int value) {
    speex_preprocess_ctl(state, request, &value);
}
}  // namespace

// Lets each channel's unique_ptr free its state with speexdsp's own destroy call.
void BundledNoiseReductionInstance::StateDeleter::operator()(SpeexPreprocessState_* state) const {
    speex_preprocess_state_destroy(state);
}

BundledNoiseReductionInstance::BundledNoiseReductionInstance()
    : BundledEffectInstance({
          {"Amount", " dB", -20.0, -40.0, -6.0},
      }) {}

// Defaulted here, where the deleter's body is defined, because the header only forward-declares
// the state type.
BundledNoiseReductionInstance::~BundledNoiseReductionInstance() = default;

std::shared_ptr<BundledEffectDescription> BundledNoiseReductionInstance::CreatePluginDescription() {
    return std::make_shared<BundledEffectDescription>(kPortableId, "Noise Reduction", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledNoiseReductionInstance::GetPluginDescription()
    const {
    return CreatePluginDescription();
}

void BundledNoiseReductionInstance::Prepare(double sampleRate, int numChannels, int) {
    numChannels_ = std::max(numChannels, 0);
    // One frame is 10 ms of samples, rounded: 48000 Hz gives 480 and 44100 Hz gives 441. The
    // minimum of 1 keeps the size valid even for a zero rate.
    frameSize_ = std::max(1, static_cast<int>(std::lround(sampleRate * kFrameSeconds)));
    const int rate = static_cast<int>(std::lround(sampleRate));
    // Clearing first destroys every old state through the deleter, so each channel starts with a
    // fresh preprocessor and a fresh noise estimate.
    channels_.clear();
    channels_.resize(static_cast<std::size_t>(numChannels_));
    for (Channel& channel : channels_) {
        // Every state gets the same frame size and rate. That lets one shared position_ drive all
        // channels.
        channel.state.reset(speex_preprocess_state_init(frameSize_, rate));
        // Only the noise suppression: a level that rides up and down by itself, or
        // frames zeroed as "not speech", would fight the rest of the chain. Voice
        // detection starts off and is left alone: setting it, even to off, prints a
        // warning on every state.
        Control(channel.state.get(), SPEEX_PREPROCESS_SET_DENOISE, 1);
        // Turns automatic gain control off.
        Control(channel.state.get(), SPEEX_PREPROCESS_SET_AGC, 0);
        // Turns dereverberation off.
        Control(channel.state.get(), SPEEX_PREPROCESS_SET_DEREVERB, 0);
        // Zero-filled, so the first frame that plays out is silence while the first real frame
        // fills.
        channel.input.assign(static_cast<std::size_t>(frameSize_), 0);
        channel.output.assign(static_cast<std::size_t>(frameSize_), 0.0f);
    }
    // Restarts filling at the beginning of a frame for every channel.
    position_ = 0;
    // Must follow the loop, because UpdateParameters sets the amount on each state in channels_.
    UpdateParameters();
}

int BundledNoiseReductionInstance::GetLatencySamples() const {
    // At 48 kHz, this is 2 × 480 = 960 samples.
    return kFramesOfLatency * frameSize_;
}

// Clears only the buffers and the position. The speex states, and the noise each one has learned,
// are kept.
void BundledNoiseReductionInstance::Reset() {
    for (Channel& channel : channels_) {
        std::fill(channel.input.begin(), channel.input.end(), int16_t{0});
        std::fill(channel.output.begin(), channel.output.end(), 0.0f);
    }
    position_ = 0;
}

void BundledNoiseReductionInstance::ProcessFrame(Channel& channel) {
    // Denoises the int16 frame in place, then stores it as float in output. Process plays output
    // out over the next frame while input is refilled.
    speex_preprocess_run(channel.state.get(), channel.input.data());
    std::transform(channel.input.begin(), channel.input.end(), channel.output.begin(),
                   [](int16_t sample) { return static_cast<float>(sample) / kInt16Scale; });
}

void BundledNoiseReductionInstance::Process(float* buffer, int numChannels, int numFrames) {
    ApplyChangedParameters();
    if (numChannels != numChannels_ || numChannels <= 0)
        return;
    // Each sample is written into input at position_ and replaced by output at that same position,
    // so the output trails the input.
    for (int frame = 0; frame < numFrames; ++frame) {
        float* samples = buffer + static_cast<std::ptrdiff_t>(frame) * numChannels;
        const auto at = static_cast<std::size_t>(position_);
        for (int c = 0; c < numChannels; ++c) {
            Channel& channel = channels_[static_cast<std::size_t>(c)];
            // Clamping first keeps the conversion inside the int16 range; a full-scale 1.0 would
            // otherwise give 32768.
            const float scaled = std::clamp(samples[c] * kInt16Scale, -32768.0f, 32767.0f);
            channel.input[at] = static_cast<int16_t>(std::lrint(scaled));
            samples[c] = channel.output[at];
        }
        // Once a frame is complete, all channels are processed together, so they stay aligned on
        // the shared position.
        if (++position_ == frameSize_) {
            for (Channel& channel : channels_)
                ProcessFrame(channel);
            position_ = 0;
        }
    }
}

std::unique_ptr<BundledEffectEditor> BundledNoiseReductionInstance::CreateEditor() {
    return std::make_unique<BundledEffectEditor>(400, 70, kBundledEffectEditorQmlUrl,
                                                 "Noise Reduction", GetParameters());
}

void BundledNoiseReductionInstance::UpdateParameters() {
    // The amount in dB is rounded to the integer speex takes, for example −20.4 becomes −20. It is
    // applied to every channel's state.
    const int amount = static_cast<int>(std::lround(ParameterValue(kAmount)));
    for (Channel& channel : channels_)
        Control(channel.state.get(), SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, amount);
}

}  // namespace quorvin::marnic
