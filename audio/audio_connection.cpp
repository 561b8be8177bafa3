// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_connection.h"

#include <memory>
#include <utility>

namespace quorvin::marnic {

namespace {

constexpr int kRequestedOutputChannels = 2;
constexpr int kRequestedBufferSize = 256;
constexpr double kRequestedSampleRate = 44100.0;

std::vector<std::string> ToUtf8Strings(const juce::StringArray& names) {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(names.size()));
    for (const auto& name : names)
        result.push_back(name.toStdString());
    return result;
}

// A name the device layer makes up from the number alone ("channel 3") says
// nothing a numbered label does not.
std::string ChannelName(const juce::StringArray& names, int channel) {
    const juce::String name = names[channel];
    if (name.equalsIgnoreCase("channel " + juce::String(channel + 1)))
        return {};
    return name.toStdString();
}

}  // namespace

AudioConnection::AudioConnection(AudioCallback callback, const std::string& savedSetup)
    : callback_(std::move(callback)) {
    // The device layer posts to JUCE's message thread; if the first device call
    // created it instead, JACK's notification thread would become that thread.
    juce::MessageManager::getInstance();

    // Errors are discarded: no device or a refused format is not a reason to
    // stop the application; whatever the device layer settled on stands.
    const std::unique_ptr<juce::XmlElement> saved =
        savedSetup.empty() ? nullptr : juce::parseXML(juce::String::fromUTF8(savedSetup.c_str()));
    if (saved != nullptr && saved->hasTagName("DEVICESETUP")) {
        // Without a channel choice of its own the set-up opens every input the
        // device has now (up to kMaxInputChannels): a choice kept from another
        // time, when the device had fewer or fewer were opened, never narrows it.
        saved->removeAttribute("audioDeviceInChans");
        // A device no longer there gives the defaults, and the user is told.
        deviceManager_.initialise(kMaxInputChannels, kRequestedOutputChannels, saved.get(), true);
        const auto setup = deviceManager_.getAudioDeviceSetup();
        const juce::String input = saved->getStringAttribute("audioInputDeviceName");
        const juce::String output = saved->getStringAttribute("audioOutputDeviceName");
        const juce::String missing = input != setup.inputDeviceName     ? input
                                     : output != setup.outputDeviceName ? output
                                                                        : juce::String();
        if (missing.isNotEmpty() || !HasOpenDevice()) {
            const juce::String used =
                setup.inputDeviceName.isNotEmpty() ? setup.inputDeviceName : setup.outputDeviceName;
            restoreProblem_ =
                ("The audio device \"" + (missing.isNotEmpty() ? missing : input) +
                 "\" is not available; " +
                 (HasOpenDevice() ? "using \"" + used + "\" instead." : "no device is open."))
                    .toStdString();
        }
    } else {
        deviceManager_.initialiseWithDefaultDevices(kMaxInputChannels, kRequestedOutputChannels);
        auto setup = deviceManager_.getAudioDeviceSetup();
        setup.bufferSize = kRequestedBufferSize;
        setup.sampleRate = kRequestedSampleRate;
        deviceManager_.setAudioDeviceSetup(setup, false);
    }

    // With a device running this prepares the callback right here.
    deviceManager_.addAudioCallback(&callback_);
}

AudioConnection::~AudioConnection() {
    deviceManager_.removeAudioCallback(&callback_);
    deviceManager_.closeAudioDevice();
    // JUCE's message manager is not deleted here: JuceEventLoopBridge owns JUCE's
    // initialisation for the whole application and outlives this object.
}

std::vector<std::string> AudioConnection::GetInputDevices() const {
    auto* type = deviceManager_.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return {};
    type->scanForDevices();
    return ToUtf8Strings(type->getDeviceNames(true));
}

std::vector<std::string> AudioConnection::GetOutputDevices() const {
    auto* type = deviceManager_.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return {};
    type->scanForDevices();
    return ToUtf8Strings(type->getDeviceNames(false));
}

std::string AudioConnection::GetSelectedInputDevice() const {
    if (!HasOpenDevice())
        return {};
    return deviceManager_.getAudioDeviceSetup().inputDeviceName.toStdString();
}

std::string AudioConnection::GetSelectedOutputDevice() const {
    if (!HasOpenDevice())
        return {};
    return deviceManager_.getAudioDeviceSetup().outputDeviceName.toStdString();
}

void AudioConnection::SetInputOutputDevices(const std::string& inputDeviceName,
                                            const std::string& outputDeviceName) {
    auto setup = deviceManager_.getAudioDeviceSetup();
    setup.inputDeviceName = juce::String::fromUTF8(inputDeviceName.c_str());
    setup.outputDeviceName = juce::String::fromUTF8(outputDeviceName.c_str());
    // Every input of the new device, not as many as the old one had.
    setup.useDefaultInputChannels = true;
    setup.bufferSize = kRequestedBufferSize;
    setup.sampleRate = kRequestedSampleRate;
    deviceManager_.setAudioDeviceSetup(setup, true);
}

std::vector<std::string> AudioConnection::GetInputChannelNames() const {
    std::vector<std::string> names;
    if (!HasOpenDevice())
        return names;
    juce::AudioIODevice* device = CurrentDevice();
    const juce::StringArray deviceNames = device->getInputChannelNames();
    const juce::BigInteger active = device->getActiveInputChannels();
    for (int channel = 0; channel <= active.getHighestBit(); ++channel)
        if (active[channel])
            names.push_back(ChannelName(deviceNames, channel));
    return names;
}

void AudioConnection::Stop() {
    deviceManager_.closeAudioDevice();
}

void AudioConnection::PlayTestSound() {
    deviceManager_.playTestSound();
}

std::string AudioConnection::GetSetup() const {
    const std::unique_ptr<juce::XmlElement> state = deviceManager_.createStateXml();
    return state != nullptr ? state->toString().toStdString() : std::string();
}

bool AudioConnection::HasOpenDevice() const {
    juce::AudioIODevice* device = CurrentDevice();
    return device != nullptr && device->isOpen();
}

juce::AudioIODevice* AudioConnection::CurrentDevice() const {
    // JUCE's device manager hands out its current device only without const.
    return const_cast<JackFirstAudioDeviceManager&>(deviceManager_).getCurrentAudioDevice();
}

}  // namespace quorvin::marnic
