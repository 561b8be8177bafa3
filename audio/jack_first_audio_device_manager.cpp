// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_first_audio_device_manager.h"

namespace quorvin::marnic {

void JackFirstAudioDeviceManager::createAudioDeviceTypes(
    juce::OwnedArray<juce::AudioIODeviceType>& types) {
#if JUCE_LINUX || JUCE_BSD
    // Either factory gives null when JUCE was built without that back-end.
    if (auto* jack = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        types.add(jack);
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add(alsa);
#else
    juce::AudioDeviceManager::createAudioDeviceTypes(types);
#endif
}

}  // namespace quorvin::marnic
