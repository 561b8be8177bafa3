/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

#include "audio_callback.h"
#include "jack_audio_device_type.h"
#include "jack_first_audio_device_manager.h"

namespace quorvin::marnic {

// Opens the audio devices for the whole life of the application and keeps the
// callback registered with them: the set-up the user chose last time (devices,
// sample rate, buffer size, as the device layer writes it) when it is given and
// still available, else the system's default devices (44100 Hz, 256 frames
// where the device allows). Every input of the input device is open, up to
// kMaxInputChannels, so that each microphone can go to a track of its own (on
// JACK at least kMinJackInputPorts); two outputs. Main thread only.
class AudioConnection {
public:
    // Opens the saved set-up (see GetSetup) or the default devices; when a device
    // opens, the callback's prepare has run before this returns. Never fails:
    // without any device the application simply runs silent.
    explicit AudioConnection(AudioCallback callback, const std::string& savedSetup = {});
    ~AudioConnection();
    // The device manager keeps the address of the embedded callback.
    AudioConnection(const AudioConnection&) = delete;
    AudioConnection& operator=(const AudioConnection&) = delete;
    AudioConnection(AudioConnection&&) = delete;
    AudioConnection& operator=(AudioConnection&&) = delete;

    // Names of the current device type's devices after a rescan, in the device
    // layer's order; empty when there is no device type.
    std::vector<std::string> GetInputDevices() const;
    std::vector<std::string> GetOutputDevices() const;
    // Empty when no device is open (also after Stop()).
    std::string GetSelectedInputDevice() const;
    std::string GetSelectedOutputDevice() const;
    // An empty name opens nothing on that side. The old device stops, the new
    // one starts and the callback is prepared again; errors are discarded.
    void SetInputOutputDevices(const std::string& inputDeviceName,
                               const std::string& outputDeviceName);
    // One entry per input channel the callback receives, in its order: the
    // device's name for it (on JACK the port it is connected to, such as
    // "system:capture_1"), or empty when the device has none worth showing.
    // Empty when no device is open.
    std::vector<std::string> GetInputChannelNames() const;
    // Closes the device; the callback's stop runs once.
    void Stop();
    // The device layer's built-in tone on the current output; nothing without a device.
    void PlayTestSound();
    bool HasOpenDevice() const;
    // The device set-up the user chose, as text to keep for the next start;
    // empty while nothing was chosen.
    std::string GetSetup() const;
    // Empty when the saved set-up was restored (or none was given); otherwise
    // what could not be restored and what is used instead, for the user.
    const std::string& GetRestoreProblem() const { return restoreProblem_; }

private:
    juce::AudioIODevice* CurrentDevice() const;

    // Declared first: destroyed after the callback it points to is unregistered.
    JackFirstAudioDeviceManager deviceManager_;
    AudioCallback callback_;
    std::string restoreProblem_;
};

}  // namespace quorvin::marnic
