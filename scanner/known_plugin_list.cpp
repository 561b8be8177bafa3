// SPDX-License-Identifier: GPL-3.0-or-later
#include "known_plugin_list.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "scan_candidates.h"
#include "scan_records.h"
#include "scan_text.h"

namespace quorvin::marnic {

// The five text fields are converted to UTF-8, passed through XmlSafeName and converted back to
// juce::String. fileOrIdentifier is only tested and never rewritten: when IsXmlRepresentable
// rejects it, the whole description is dropped and nullopt is returned.
std::optional<juce::PluginDescription> Tidy(juce::PluginDescription description) {
    const bool lv2 = description.pluginFormatName == kLv2Format;
    const auto tidy = [lv2](juce::String& text) {
        std::string utf8 = text.toStdString();
        // Only LV2 text goes through Utf8ReadAsLatin1Repaired first. Other formats' fields only
        // pass through XmlSafeName.
        if (lv2)
            utf8 = Utf8ReadAsLatin1Repaired(utf8);
        text = juce::String::fromUTF8(XmlSafeName(utf8).c_str());
    };
    tidy(description.name);
    tidy(description.descriptiveName);
    tidy(description.manufacturerName);
    tidy(description.category);
    tidy(description.version);
    if (!IsXmlRepresentable(description.fileOrIdentifier.toStdString()))
        return std::nullopt;
    return description;
}

std::string Identifier(const juce::PluginDescription& description) {
    return description.createIdentifierString().toStdString();
}

std::vector<juce::PluginDescription> ReadKnownPlugins(const std::string& path) {
    std::vector<juce::PluginDescription> known;
    // A missing or unparsable file gives a null pointer, and a file whose root is not KNOWNPLUGINS
    // is treated the same way. Both return an empty list rather than an error.
    const auto xml = juce::parseXML(juce::File(juce::String::fromUTF8(path.c_str())));
    if (xml == nullptr || !xml->hasTagName("KNOWNPLUGINS"))
        return known;
    for (const auto* element : xml->getChildIterator()) {
        juce::PluginDescription description;
        // Tidied as new findings are: an LV2 name misread by an earlier scan no
        // longer matches its bundle's record, so that bundle is scanned again.
        if (description.loadFromXml(*element)) {
            // Children that loadFromXml rejects, or whose path Tidy refuses, are skipped silently
            // while the rest are still read.
            if (auto tidy = Tidy(description))
                known.push_back(*tidy);
        }
    }
    return known;
}

bool WriteKnownPlugins(const std::string& path, std::vector<ListEntry> entries) {
    // Sorting on format, name, path and unique id makes the written order independent of the order
    // the entries arrive in. It also decides which of several entries sharing an identifier is the
    // one written.
    std::sort(entries.begin(), entries.end(), [](const ListEntry& a, const ListEntry& b) {
        const auto& x = a.description;
        const auto& y = b.description;
        return std::tie(x.pluginFormatName, x.name, x.fileOrIdentifier, x.uniqueId) <
               std::tie(y.pluginFormatName, y.name, y.fileOrIdentifier, y.uniqueId);
    });
    juce::XmlElement root("KNOWNPLUGINS");
    std::set<std::string> written;
    for (const auto& entry : entries) {
        // insert's second member is false for an identifier already written, so only the first of
        // each identifier in sorted order reaches the file.
        if (written.insert(Identifier(entry.description)).second)
            root.addChildElement(entry.description.createXml().release());
    }
    // The result of the atomic write is the function's result.
    return WriteFileAtomically(path, root.toString().toStdString());
}

}  // namespace quorvin::marnic
