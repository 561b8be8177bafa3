// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_callback.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace quorvin::marnic {

// Stores the five callables as given. An empty dropout callable switches off the missed-deadline
// check in every block, but the other four are called unchecked, so each must hold a target: an
// empty std::function throws when called.
AudioCallback::AudioCallback(PrepareFunction prepare, ProcessFunction process, StopFunction stop,
                             ErrorFunction error, DropoutFunction dropout)
    : prepare_(std::move(prepare)),
      process_(std::move(process)),
      stop_(std::move(stop)),
      error_(std::move(error)),
      dropout_(std::move(dropout)) {}

void AudioCallback::audioDeviceAboutToStart(juce::AudioIODevice* device) {
    const double sampleRate = device->getCurrentSampleRate();
    const int bufferSize = device->getCurrentBufferSizeSamples();
    const int numInputChannels = device->getActiveInputChannels().countNumberOfSetBits();
    const int inputLatency = device->getInputLatencyInSamples();
    const int numOutputChannels = device->getActiveOutputChannels().countNumberOfSetBits();
    const int outputLatency = device->getOutputLatencyInSamples();

    std::cout << "[INFO] audio device will start: " << device->getName().toStdString()
              << ", sample rate: " << sampleRate << ", buffer size: " << bufferSize
              << ", inputs channels: " << numInputChannels << " with latency " << inputLatency
              << ", output channels: " << numOutputChannels << " with latency " << outputLatency
              << std::endl;

    // The device is kept only for its missed-deadline count in the IO callback, and it is cleared
    // again when the device stops.
    device_ = device;
    // The count starts from what the device has already counted, so deadlines missed before this
    // start are never reported. A device that answers -1 gives a baseline of 0.
    xruns_ = std::max(0, device->getXRunCount());
    // The buffer size at start, used only to estimate the frames lost per missed deadline.
    blockSize_ = bufferSize;
    prepare_(sampleRate, bufferSize, numInputChannels, numOutputChannels, inputLatency,
             outputLatency);
}

void AudioCallback::audioDeviceIOCallbackWithContext(
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
    int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& /*context*/) {
    if (device_ != nullptr && dropout_) {
        // A device that does not count them answers -1.
        const int xruns = device_->getXRunCount();
        // The baseline is never below 0, so a device answering -1, or a count that has not grown,
        // reports nothing.
        if (xruns > xruns_) {
            // Example: the baseline was 3, the device now says 5 and the block size is 256, so 2
            // dropouts and 512 frames are reported and 5 becomes the new baseline.
            dropout_(xruns - xruns_, (xruns - xruns_) * blockSize_);
            xruns_ = xruns;
        }
    }
    process_(inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples);
}

void AudioCallback::audioDeviceStopped() {
    std::cout << "[INFO] audio device stopped" << std::endl;
    // Cleared before stop runs, so any later IO call skips the dropout check until a device starts
    // again.
    device_ = nullptr;
    stop_();
}

void AudioCallback::audioDeviceError(const juce::String& errorMessage) {
    const std::string message = errorMessage.toStdString();
    std::cout << "[INFO] audio device error: " << message << std::endl;
    error_(message);
}

}  // namespace quorvin::marnic
