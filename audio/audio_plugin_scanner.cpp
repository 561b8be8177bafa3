// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_scanner.h"

#include <iostream>

#include "audio_plugin_description.h"
#include "bundled_compressor_instance.h"
#include "bundled_de_esser_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "bundled_noise_reduction_instance.h"

namespace quorvin::marnic {

// The dispatcher may come back null; the scan methods then do nothing, while the list is still
// read from the file.
AudioPluginScanner::AudioPluginScanner(const std::string& knownPluginFilePath)
    : knownPluginFilePath_(knownPluginFilePath),
      dispatcher_(sarnet_ipc_dispatcher_create(), &sarnet_ipc_dispatcher_release) {
    juce::MessageManager::getInstance();
    formatManager_.addDefaultFormats();
    // Must follow addDefaultFormats: the collection walks the manager's formats and would list no
    // plug-in without them.
    CollectPluginList(knownPluginFilePath_);
}

AudioPluginScanner::~AudioPluginScanner() {
    // The descriptions, the format manager and the list go before the dispatcher.
    descriptions_.clear();
}

void AudioPluginScanner::CollectPluginList(const std::string& path) {
    // A missing or unparsable file leaves knownPluginList_ unchanged, yet the descriptions below
    // are still rebuilt from it.
    if (auto xml = juce::parseXML(juce::File(juce::String::fromUTF8(path.c_str())))) {
        knownPluginList_.recreateFromXml(*xml);
    }
    // Cleared before the rebuild so that repeated calls do not duplicate entries.
    descriptions_.clear();
    for (auto* format : formatManager_.getFormats()) {
        const std::string formatName = format->getName().toStdString();
        std::cout << "===== Supported audio plugin format found: " << formatName
                  << " =====" << std::endl;
        for (const auto& type : knownPluginList_.getTypesForFormat(*format)) {
            const std::string who =
                type.name.toStdString() + " by " + type.manufacturerName.toStdString();
            // An effect slot feeds audio in and takes audio out: that decides,
            // whatever category the plug-in claims (an effect may call itself an
            // instrument; a generator or a MIDI tool may call itself an effect).
            if (type.numInputChannels < 1 || type.numOutputChannels < 1) {
                std::cout << formatName << " plugin ignored: " << who
                          << (type.isInstrument ? " (Instruments are not supported)"
                                                : " (Effects need an audio input and output)")
                          << std::endl;
                continue;
            }
            descriptions_.push_back(std::make_shared<AudioPluginDescription>(type));
            // Standard output gets one line per plug-in kept or ignored, under a header for each
            // format.
            std::cout << formatName << " plugin added: " << who << std::endl;
        }
    }
    std::cout << "===== Plugin list collected =====" << std::endl;
    // The built-in effects follow the scanned plug-ins, so a lookup by an id that matches both
    // returns the scanned one.
    descriptions_.push_back(BundledCompressorInstance::CreatePluginDescription());
    descriptions_.push_back(BundledDeEsserInstance::CreatePluginDescription());
    descriptions_.push_back(BundledGainInstance::CreatePluginDescription());
    descriptions_.push_back(BundledHighPassInstance::CreatePluginDescription());
    descriptions_.push_back(BundledHumRemovalInstance::CreatePluginDescription());
    descriptions_.push_back(BundledLimiterInstance::CreatePluginDescription());
    descriptions_.push_back(BundledNoiseGateInstance::CreatePluginDescription());
    descriptions_.push_back(BundledNoiseReductionInstance::CreatePluginDescription());
}

void AudioPluginScanner::ScanPlugins(const std::string& executablePath,
                                     const std::string& knownPluginFilePath,
                                     const std::string& crashedPluginFilePath,
                                     const std::vector<std::string>& furtherArguments) {
    // Without a dispatcher no child process can be started, so the request is dropped without
    // notice.
    if (!dispatcher_)
        return;
    // The child receives the known-plug-in file, then the crashed-plug-in file, then the further
    // arguments; the pointers borrow from strings that outlive the call.
    std::vector<const char*> arguments{knownPluginFilePath.c_str(), crashedPluginFilePath.c_str()};
    for (const auto& argument : furtherArguments)
        arguments.push_back(argument.c_str());
    sarnet_ipc_dispatcher_send_command(dispatcher_.get(), executablePath.c_str(), arguments.data(),
                                       static_cast<int32_t>(arguments.size()));
}

void AudioPluginScanner::CancelPluginScan() {
    if (dispatcher_)
        sarnet_ipc_dispatcher_cancel_command(dispatcher_.get());
}

// A null Outcome owns nothing, so its release function is never called.
AudioPluginScanner::Outcome AudioPluginScanner::Update() {
    if (!dispatcher_)
        return Outcome(nullptr, &sarnet_update_release);
    Outcome outcome(sarnet_ipc_dispatcher_update(dispatcher_.get()), &sarnet_update_release);
    // The reload reads the path given to the constructor, not the one passed to ScanPlugins.
    if (outcome)
        CollectPluginList(knownPluginFilePath_);
    return outcome;
}

// A linear search in list order; null when no description matches.
std::shared_ptr<AbstractPluginDescription> AudioPluginScanner::GetPluginDescriptionById(
    const std::string& id) const {
    for (const auto& description : descriptions_) {
        if (description->PortableIdMatches(id))
            return description;
    }
    return nullptr;
}

}  // namespace quorvin::marnic
