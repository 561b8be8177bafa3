// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_scan_worker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <link.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <set>

#include "lv2_bundle_index.h"
#include "lv2_category.h"
#include "plugin_search_folders.h"
#include "scan_candidates.h"
#include "scan_protocol.h"
#include "scan_text.h"

namespace quorvin::marnic {
namespace {

namespace protocol = scan_protocol;

struct Item {
    std::string id;
    std::string format;
    std::string bundle;
    std::string plugin;
};

// Reads the supervisor's lines one at a time, unbuffered beyond the line, so
// that the worker takes an item only when it is ready for it.
class CommandReader {
public:
    explicit CommandReader(int fd) : fd_(fd) {}

    // False at the end (the supervisor closed its end: nothing more to do).
    bool Next(std::string& line) {
        for (;;) {
            const auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    std::string buffer_;
};

bool ParseFolders(const std::string& line, std::vector<std::string>& folders) {
    const auto fields = SplitFields(line);
    if (fields.empty() || fields.front() != protocol::kFolders)
        return false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        auto folder = DecodeField(fields[i]);
        if (!folder)
            return false;
        folders.push_back(std::move(*folder));
    }
    return true;
}

bool ParseItem(const std::string& line, Item& item) {
    const auto fields = SplitFields(line);
    if (fields.size() != 4)
        return false;
    auto format = DecodeField(fields[1]);
    auto bundle = DecodeField(fields[2]);
    auto plugin = DecodeField(fields[3]);
    if (!format || !bundle || !plugin)
        return false;
    item = {std::string(fields[0]), std::move(*format), std::move(*bundle), std::move(*plugin)};
    return true;
}

class Reporter {
public:
    explicit Reporter(int fd) : fd_(fd) {}

    void Send(std::initializer_list<std::string> fields) const {
        std::string line;
        for (const auto& field : fields) {
            if (!line.empty())
                line += ' ';
            line += field;
        }
        line += '\n';
        // Unbuffered: the next instruction may be a plug-in's crash.
        for (std::size_t written = 0; written < line.size();) {
            const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(3);  // the supervisor is gone: nobody to scan for
            written += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
};

std::string DescriptionXml(const juce::PluginDescription& description) {
    return description.createXml()
        ->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
        .toStdString();
}

void ScanVst3(juce::VST3PluginFormat& format, const Item& item, const Reporter& reporter) {
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::String::fromUTF8(item.bundle.c_str()));
    for (const auto* description : found)
        reporter.Send({protocol::kFound, item.id, EncodeField(DescriptionXml(*description))});
}

std::set<std::string> LoadedLibraries() {
    std::set<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &loaded);
    return loaded;
}

// The libraries a plug-in brought in stay loaded until the worker ends. Each
// instance would otherwise load and relocate its library again, and a bundle
// of a hundred plug-ins in one large library spends much of its scan on that.
void KeepLoaded(const std::set<std::string>& before) {
    for (const auto& library : LoadedLibraries()) {
        if (before.count(library) == 0)
            dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
}

// Lists an LV2 plug-in only after its code ran: created, prepared and released
// as the application does with an effect, so that one that crashes or hangs on
// the way is caught here and not when the user picks it.
void ScanLv2(juce::LV2PluginFormat& format, const Lv2ClassReader& classes, const Item& item,
             const Reporter& reporter) {
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::String::fromUTF8(item.plugin.c_str()));
    juce::String error = "the host does not find it";
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const auto loadedBefore = LoadedLibraries();
    if (!found.isEmpty())
        instance = format.createInstanceFromDescription(*found.getFirst(), 44100.0, 512, error);
    KeepLoaded(loadedBefore);
    if (instance == nullptr) {
        reporter.Send({protocol::kRefused, item.id, EncodeField(error.toStdString())});
        return;
    }
    instance->prepareToPlay(44100.0, 512);
    instance->releaseResources();
    instance.reset();
    juce::PluginDescription& description = *found.getFirst();
    description.category =
        juce::String::fromUTF8(Lv2Category(classes.ClassesOf(item.plugin)).c_str());
    reporter.Send({protocol::kFound, item.id, EncodeField(DescriptionXml(description))});
}

}  // namespace

int RunPluginScanWorker(int reportFd, int commandFd) {
    // Whatever happens to the supervisor, no worker stays behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        _exit(3);
    // Programs a plug-in starts do not get the pipes to the supervisor.
    fcntl(reportFd, F_SETFD, FD_CLOEXEC);
    fcntl(commandFd, F_SETFD, FD_CLOEXEC);
    CommandReader commands(commandFd);
    std::string line;
    std::vector<std::string> lv2Folders;
    if (!commands.Next(line) || !ParseFolders(line, lv2Folders)) {
        std::fprintf(stderr, "[ERROR] plugin scan worker: no folders from the supervisor\n");
        return 2;
    }
    const Reporter reporter(reportFd);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2;
    std::unique_ptr<Lv2ClassReader> lv2Classes;
    reporter.Send({protocol::kReady});

    Item item;
    while (commands.Next(line)) {
        if (!ParseItem(line, item))
            continue;
        reporter.Send({protocol::kBegin, item.id});
        if (item.format == kVst3Format) {
            ScanVst3(vst3, item, reporter);
        } else if (item.format == kLv2Format) {
            if (lv2 == nullptr) {
                lv2 = std::make_unique<juce::LV2PluginFormat>();
                // JUCE's own world starts from its fixed folders; ours join it, so
                // that everything the supervisor found can be created.
                juce::FileSearchPath folders;
                for (const auto& folder : Lv2FoldersBeyondJuceDefaults(lv2Folders))
                    folders.add(juce::File(juce::String::fromUTF8(folder.c_str())));
                if (folders.getNumPaths() > 0)
                    lv2->searchPathsForPlugins(folders, true, false);
                lv2Classes = std::make_unique<Lv2ClassReader>(lv2Folders);
            }
            ScanLv2(*lv2, *lv2Classes, item, reporter);
        }
        reporter.Send({protocol::kEnd, item.id});
    }
    reporter.Send({protocol::kDone});
    std::fflush(stdout);
    std::fflush(stderr);
    // Without unloading anything: a library that crashes while being unloaded
    // must not spoil a finished scan.
    _exit(0);
}

}  // namespace quorvin::marnic
