/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvin::marnic {

// The known-plug-in list the application reads: JUCE's XML of plug-in
// descriptions, sorted, each plug-in once.
struct ListEntry {
    juce::PluginDescription description;
    int owner = -1;  // the scan candidate it came from, -1 for none
};

// Names as XML can carry them (and, for LV2, as their authors wrote them); a
// file path that XML cannot carry is not listed.
std::optional<juce::PluginDescription> Tidy(juce::PluginDescription description);
std::string Identifier(const juce::PluginDescription& description);
// The list's descriptions, tidied; empty for a missing or foreign file.
std::vector<juce::PluginDescription> ReadKnownPlugins(const std::string& path);
// Replaces the file atomically; false when it cannot be written.
bool WriteKnownPlugins(const std::string& path, std::vector<ListEntry> entries);

}  // namespace quorvin::marnic
