/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <string>
#include <vector>

#include "abstract_plugin_description.h"
#include "sarnet.h"

namespace quorvin::marnic {

// Runs the scanner program as a child process and keeps the list of effects
// that can be mounted: the scanned plug-ins, then the built-in effects.
// Loading an unknown plug-in may crash whoever loads it, so this process never
// scans plug-in files itself. Main thread only.
class AudioPluginScanner {
public:
    using DispatcherHandle =
        std::unique_ptr<SarnetIpcDispatcher, decltype(&sarnet_ipc_dispatcher_release)>;
    using Outcome = std::unique_ptr<int32_t, decltype(&sarnet_update_release)>;

    explicit AudioPluginScanner(const std::string& knownPluginFilePath);
    ~AudioPluginScanner();
    AudioPluginScanner(const AudioPluginScanner&) = delete;
    AudioPluginScanner& operator=(const AudioPluginScanner&) = delete;

    // Rebuilds the descriptions from the known-plug-in file; an unreadable file
    // leaves the known plug-ins as they were.
    void CollectPluginList(const std::string& path);
    void ScanPlugins(const std::string& executablePath, const std::string& knownPluginFilePath,
                     const std::string& crashedPluginFilePath,
                     const std::vector<std::string>& furtherArguments);
    void CancelPluginScan();
    // Null while the scan runs (or none was started); any outcome reloads the list first.
    Outcome Update();

    const std::vector<std::shared_ptr<AbstractPluginDescription>>& GetPluginDescriptions() const {
        return descriptions_;
    }
    std::shared_ptr<AbstractPluginDescription> GetPluginDescriptionById(
        const std::string& id) const;

private:
    std::string knownPluginFilePath_;
    DispatcherHandle dispatcher_;
    juce::KnownPluginList knownPluginList_;
    juce::AudioPluginFormatManager formatManager_;
    std::vector<std::shared_ptr<AbstractPluginDescription>> descriptions_;
};

}  // namespace quorvin::marnic
