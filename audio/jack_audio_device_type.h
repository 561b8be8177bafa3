/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace quorvin::marnic {

// The most inputs a device is opened with, on any device type: a microphone
// each for a whole panel, and the bound the engine is prepared for.
inline constexpr int kMaxInputChannels = 16;
// JACK input ports of our own even when the chosen client offers fewer
// sources: a second source can always be patched in by hand.
inline constexpr int kMinJackInputPorts = 2;

// JACK clients as devices, in place of JUCE's own JACK type, because a
// recorder of several microphones needs two things that one does not do:
// - our client has one input port per audio output of the chosen client,
//   between kMinJackInputPorts and kMaxInputChannels of them, named in_1,
//   in_2, ..., each connected to its source when the device opens;
// - the channels handed to the callback are the enabled ports whether
//   connected or not (JACK gives silence for an unconnected port), so the
//   callback's channel 3 is always in_3, and patching by hand never restarts
//   the device (JUCE's type hands over only the connected ports and restarts
//   on every connection change).
// The clients owning hardware ports are offered on both sides even without
// ports of that direction, and are the defaults. libjack is loaded at run time:
// without it, or without a server, there are no devices.
class JackAudioDeviceType : public juce::AudioIODeviceType {
public:
    JackAudioDeviceType();

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames = false) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    juce::StringArray inputNames_;
    juce::StringArray outputNames_;
    juce::StringArray hardwareNames_;
};

}  // namespace quorvin::marnic
