#include "plugin_scan_worker.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdio>

#include "crashed_plugin_record.h"

namespace quorvin::marnic {
namespace {

// Written next to the target and renamed over it: readers never see half a file.
bool WriteAtomically(const juce::KnownPluginList& list, const juce::File& target) {
    if (!target.getParentDirectory().createDirectory())
        return false;
    const juce::File temporary = target.getSiblingFile(target.getFileName() + ".tmp");
    const auto xml = list.createXml();
    if (xml == nullptr || !xml->writeTo(temporary))
        return false;
    return temporary.moveFileTo(target);
}

}  // namespace

int RunPluginScanWorker(const std::string& knownPluginFile, const std::string& crashedPluginFile,
                        const std::vector<std::string>& folders) {
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    const juce::File listFile(juce::String::fromUTF8(knownPluginFile.c_str()));
    juce::KnownPluginList list;
    if (auto xml = juce::parseXML(listFile))
        list.recreateFromXml(*xml);

    CrashedPluginRecord crashed(crashedPluginFile);
    for (const auto& entry : crashed.Entries())
        list.addToBlacklist(juce::String::fromUTF8(entry.c_str()));

    juce::FileSearchPath searchPath;
    for (const auto& folder : folders)
        searchPath.add(juce::File(juce::String::fromUTF8(folder.c_str())));

    bool written = true;
    for (auto* format : formats.getFormats()) {
        // Plug-ins that were removed since the last scan leave the list.
        for (const auto& type : list.getTypesForFormat(*format)) {
            if (!format->doesPluginStillExist(type))
                list.removeType(type);
        }
        const juce::StringArray candidates = format->searchPathsForPlugins(searchPath, true, false);
        for (const auto& candidate : candidates) {
            const std::string id = candidate.toStdString();
            if (crashed.Contains(id) || list.isListingUpToDate(candidate, *format))
                continue;
            std::printf("[INFO] scanning %s plugin: %s\n", format->getName().toRawUTF8(),
                        id.c_str());
            std::fflush(stdout);
            crashed.MarkCandidate(id);
            juce::OwnedArray<juce::PluginDescription> found;
            list.scanAndAddFile(candidate, true, found, *format);
            crashed.ClearCandidate();
            written = WriteAtomically(list, listFile) && written;
        }
    }
    if (!WriteAtomically(list, listFile)) {
        std::fprintf(stderr, "[ERROR] cannot write the plugin list to '%s'\n",
                     knownPluginFile.c_str());
        return 1;
    }
    return written ? 0 : 1;
}

}  // namespace quorvin::marnic
