/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

#include "audio_callback.h"
#include "jack_first_audio_device_manager.h"

namespace quorvin::marnic {

// Opens the system's default input and output devices for the whole life of the
// application (2 inputs, 2 outputs, 44100 Hz, 256 frames where the device allows)
// and keeps the callback registered with them. Nothing is stored between runs:
// every start opens the defaults again. Main thread only.
class AudioConnection {
public:
    // Opens the default devices; when a device opens, the callback's prepare has
    // run before this returns. Never fails: without any device the application
    // simply runs silent.
    explicit AudioConnection(AudioCallback callback);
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
    // Closes the device; the callback's stop runs once.
    void Stop();
    // The device layer's built-in tone on the current output; nothing without a device.
    void PlayTestSound();
    bool HasOpenDevice() const;

private:
    // Declared first: destroyed after the callback it points to is unregistered.
    JackFirstAudioDeviceManager deviceManager_;
    AudioCallback callback_;
};

}  // namespace quorvin::marnic
