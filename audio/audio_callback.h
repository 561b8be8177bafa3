/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <functional>
#include <string>

namespace quorvin::marnic {

// The object registered with the device manager: turns the device layer's four
// events into calls of the callables start-up hands in, so this class knows
// nothing about the engine, the plug-ins or the view models.
class AudioCallback : public juce::AudioIODeviceCallback {
public:
    using PrepareFunction = std::function<void(
        double sampleRate, int bufferSize, int numInputChannels, int numOutputChannels,
        int inputLatencyInSamples, int outputLatencyInSamples)>;
    using ProcessFunction =
        std::function<void(const float* const* inputChannelData, int numInputChannels,
                           float* const* outputChannelData, int numOutputChannels, int numSamples)>;
    using StopFunction = std::function<void()>;
    using ErrorFunction = std::function<void(const std::string& message)>;
    // Real-time audio thread: the device missed its deadline `dropouts` times since
    // the last block, about `frames` frames of input never arrived.
    using DropoutFunction = std::function<void(int dropouts, int frames)>;

    AudioCallback(PrepareFunction prepare, ProcessFunction process, StopFunction stop,
                  ErrorFunction error, DropoutFunction dropout = {});
    AudioCallback(AudioCallback&& other) noexcept = default;
    AudioCallback& operator=(AudioCallback&& other) noexcept = default;
    AudioCallback(const AudioCallback&) = delete;
    AudioCallback& operator=(const AudioCallback&) = delete;
    ~AudioCallback() override = default;

    // Opening thread: logs the device's format, then prepares with it.
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    // Real-time audio thread: forwards, and tells of deadlines the device missed
    // since the last block; nothing else (no log, no allocation, no lock), so a
    // device block never waits on anything.
    void audioDeviceIOCallbackWithContext(
        const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
        int numOutputChannels, int numSamples,
        const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;
    void audioDeviceError(const juce::String& errorMessage) override;

private:
    PrepareFunction prepare_;
    ProcessFunction process_;
    StopFunction stop_;
    ErrorFunction error_;
    DropoutFunction dropout_;
    // The device started last, and its count of missed deadlines seen so far:
    // JACK counts its xruns, ALSA its under- and overruns.
    juce::AudioIODevice* device_ = nullptr;
    int xruns_ = 0;
    int blockSize_ = 0;
};

}  // namespace quorvin::marnic
