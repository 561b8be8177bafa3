// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_first_audio_device_manager.h"

#include "jack_audio_device_type.h"

namespace quorvin::marnic {

void JackFirstAudioDeviceManager::createAudioDeviceTypes(
    juce::OwnedArray<juce::AudioIODeviceType>& types) {
#if JUCE_LINUX || JUCE_BSD
    types.add(new JackAudioDeviceType());
    // Null when JUCE was built without ALSA.
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add(alsa);
#else
    juce::AudioDeviceManager::createAudioDeviceTypes(types);
#endif
}

}  // namespace quorvin::marnic
