/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace quorvin::marnic {

// JUCE lists ALSA before JACK and opens the first type that has devices, so on a
// machine with a sound card it would take the card away from a running JACK (or
// PipeWire) server. Offering JACK first gives: JACK when a server runs, else
// ALSA's default devices, else no device. The JACK type is our own (see
// JackAudioDeviceType). Other platforms keep JUCE's own list.
class JackFirstAudioDeviceManager : public juce::AudioDeviceManager {
public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};

}  // namespace quorvin::marnic
