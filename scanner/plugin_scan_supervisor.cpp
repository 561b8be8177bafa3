// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_scan_supervisor.h"

#include <fcntl.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "lv2_bundle_index.h"
#include "plugin_search_folders.h"
#include "scan_candidates.h"
#include "scan_protocol.h"
#include "scan_records.h"
#include "scan_text.h"

extern char** environ;

namespace quorvin::marnic {
namespace {

namespace fs = std::filesystem;
namespace protocol = scan_protocol;
using Clock = std::chrono::steady_clock;

constexpr int kReportFd = 3;
constexpr int kCommandFd = 4;
// Setting up a worker runs no plug-in code, so it gets a fixed allowance.
constexpr double kWorkerStartSeconds = 60.0;
// Workers that die twice in a row outside any plug-in will not do better a third time.
constexpr int kUnexplainedDeathsAllowed = 2;
constexpr std::size_t kMaxWorkers = 4;
constexpr const char* kTempPrefix = "morvane-plugin-scan-";

volatile std::sig_atomic_t cancelSignal = 0;

void OnCancelSignal(int signal) {
    cancelSignal = signal;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocking poll returns at once
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool IsCancelSignal(int signal) {
    return signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
}

// One line each: a path with a line break in it must not start a line of its own.
void Log(const std::string& line) {
    std::string printable;
    for (const char c : line) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            printable += escaped;
        } else {
            printable += c;
        }
    }
    std::printf("%s\n", printable.c_str());
    std::fflush(stdout);
}

std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Folders of scans that were killed outright (SIGKILL leaves no chance to tidy up).
void RemoveAbandonedTempFolders() {
    std::error_code error;
    for (fs::directory_iterator it(TempRoot(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTempPrefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kTempPrefix), nullptr, 10);
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

// The cores this process may run on (a container or taskset may allow fewer
// than the machine has).
std::size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string PluginLabel(const std::string& bundle, const std::string& plugin) {
    return plugin.empty() ? bundle : bundle + " (" + plugin + ")";
}

struct ListEntry {
    juce::PluginDescription description;
    int owner = -1;  // candidate index, -1 for none
};

// Names as XML can carry them (and, for LV2, as their authors wrote them); a
// file path that XML cannot carry is not listed.
std::optional<juce::PluginDescription> Tidy(juce::PluginDescription description) {
    const bool lv2 = description.pluginFormatName == kLv2Format;
    const auto tidy = [lv2](juce::String& text) {
        std::string utf8 = text.toStdString();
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
    const auto xml = juce::parseXML(juce::File(juce::String::fromUTF8(path.c_str())));
    if (xml == nullptr || !xml->hasTagName("KNOWNPLUGINS"))
        return known;
    for (const auto* element : xml->getChildIterator()) {
        juce::PluginDescription description;
        // Tidied as new findings are: an LV2 name misread by an earlier scan no
        // longer matches its bundle's record, so that bundle is scanned again.
        if (description.loadFromXml(*element)) {
            if (auto tidy = Tidy(description))
                known.push_back(*tidy);
        }
    }
    return known;
}

bool WriteKnownPlugins(const std::string& path, std::vector<ListEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const ListEntry& a, const ListEntry& b) {
        const auto& x = a.description;
        const auto& y = b.description;
        return std::tie(x.pluginFormatName, x.name, x.fileOrIdentifier, x.uniqueId) <
               std::tie(y.pluginFormatName, y.name, y.fileOrIdentifier, y.uniqueId);
    });
    juce::XmlElement root("KNOWNPLUGINS");
    std::set<std::string> written;
    for (const auto& entry : entries) {
        if (written.insert(Identifier(entry.description)).second)
            root.addChildElement(entry.description.createXml().release());
    }
    return WriteFileAtomically(path, root.toString().toStdString());
}

// One plug-in to load: a VST3 bundle, or one LV2 plug-in of a bundle.
struct Item {
    int candidate = -1;
    std::string plugin;  // LV2 URI; empty for a VST3 bundle
};

// What the scan of one bundle has gathered so far, from whichever workers.
struct BundleScan {
    std::vector<juce::PluginDescription> found;
    int open = 0;  // items not yet loaded or failed
    int failures = 0;
    bool announced = false;
};

// A worker process and the item it is loading.
struct Slot {
    int unexplainedDeaths = 0;
    pid_t pid = -1;
    int fd = -1;         // its reports
    int commandFd = -1;  // its items
    bool ready = false;
    bool done = false;
    std::optional<int> item;  // sent to the worker and not finished
    bool begun = false;
    std::vector<juce::PluginDescription> found;
    Clock::time_point since;
    std::string buffer;
    std::string temp;
};

class Supervisor {
public:
    Supervisor(std::string selfExecutable, const std::vector<std::string>& arguments)
        : self_(std::move(selfExecutable)),
          knownFile_(arguments.at(0)),
          failedFile_(arguments.at(1)),
          cacheFile_(knownFile_ + ".cache"),
          vst3Folders_(arguments.begin() + 2, arguments.end()),
          lv2Folders_(Lv2SearchFolders()),
          timeLimit_(PluginScanTimeLimitSeconds()) {}

    int Run() {
        InstallSignalHandlers();
        RemoveAbandonedTempFolders();
        Prepare();
        const bool scanned = ScanPending();
        RemoveTempFolder();
        if (!scanned)
            return 1;
        return Finish() ? 0 : 1;
    }

private:
    void Prepare() {
        candidates_ = FindVst3Candidates(vst3Folders_);
        auto lv2 = FindLv2Candidates(lv2Folders_);
        candidates_.insert(candidates_.end(), lv2.begin(), lv2.end());
        std::map<std::pair<std::string, std::string>, int> byKey;
        for (std::size_t i = 0; i < candidates_.size(); ++i)
            byKey[{candidates_[i].format, candidates_[i].path}] = static_cast<int>(i);
        const auto find = [&byKey](const std::string& format, const std::string& bundle) {
            const auto found = byKey.find({format, bundle});
            return found == byKey.end() ? -1 : found->second;
        };
        bundles_.resize(candidates_.size());

        // Failures count while their bundle is unchanged; a new version is tried again.
        std::vector<int> failuresOf(candidates_.size(), 0);
        std::vector<std::set<std::string>> failedPlugins(candidates_.size());
        for (auto& entry : ReadFailedPlugins(failedFile_)) {
            const int owner = find(entry.format, entry.bundle);
            if (owner < 0 || candidates_[owner].fingerprint != entry.fingerprint ||
                !failedPlugins[owner].insert(entry.plugin).second)
                continue;
            ++failuresOf[owner];
            failed_.push_back(std::move(entry));
        }

        // Every listed plug-in belongs to the candidate it came from; what belongs
        // to none (its bundle is gone) leaves the list.
        std::map<std::string, int> ownerOfIdentifier;
        const auto cached = ReadScannedBundles(cacheFile_);
        for (const auto& bundle : cached) {
            const int owner = find(bundle.format, bundle.bundle);
            if (owner < 0)
                continue;
            for (const auto& identifier : bundle.identifiers)
                ownerOfIdentifier[identifier] = owner;
        }
        std::set<std::string> listed;
        for (const auto& description : ReadKnownPlugins(knownFile_)) {
            int owner = -1;
            const auto byIdentifier = ownerOfIdentifier.find(Identifier(description));
            if (byIdentifier != ownerOfIdentifier.end())
                owner = byIdentifier->second;
            else if (description.pluginFormatName == kVst3Format)
                owner = find(kVst3Format, description.fileOrIdentifier.toStdString());
            if (owner < 0 || description.pluginFormatName != candidates_[owner].format.c_str())
                continue;
            // Listed by a scan that did not read LV2 classes yet (every LV2
            // plug-in was "Plugin" then): its bundle is scanned once more.
            const bool lv2WithoutCategory =
                description.pluginFormatName == kLv2Format && description.category == "Plugin";
            if (!lv2WithoutCategory)
                listed.insert(Identifier(description));
            list_.push_back({description, owner});
        }

        // A candidate is skipped when it is unchanged since it was finished, its
        // failures are still on record and everything it yielded is still listed.
        std::vector<bool> unchanged(candidates_.size(), false);
        for (const auto& bundle : cached) {
            const int owner = find(bundle.format, bundle.bundle);
            if (owner < 0 || candidates_[owner].fingerprint != bundle.fingerprint ||
                bundle.failures != failuresOf[owner])
                continue;
            const bool allListed =
                std::all_of(bundle.identifiers.begin(), bundle.identifiers.end(),
                            [&listed](const auto& id) { return listed.count(id) != 0; });
            if (allListed && !unchanged[owner]) {
                unchanged[owner] = true;
                scanned_.push_back(bundle);
            }
        }

        std::map<std::string, std::vector<std::string>> lv2Plugins;
        const bool anyLv2Pending = [&] {
            for (std::size_t i = 0; i < candidates_.size(); ++i) {
                if (!unchanged[i] && candidates_[i].format == kLv2Format)
                    return true;
            }
            return false;
        }();
        if (anyLv2Pending)
            lv2Plugins = Lv2PluginsByBundle(lv2Folders_);
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            const int candidate = static_cast<int>(i);
            auto& bundle = bundles_[i];
            bundle.failures = failuresOf[i];
            if (unchanged[i]) {
                ++unchangedCount_;
                continue;
            }
            if (candidates_[i].format == kVst3Format) {
                // A failed VST3 bundle has nothing left to try until it changes.
                if (failuresOf[i] > 0) {
                    ++unchangedCount_;
                    std::erase_if(list_,
                                  [candidate](const auto& e) { return e.owner == candidate; });
                    scanned_.push_back({kVst3Format,
                                        candidates_[i].path,
                                        candidates_[i].fingerprint,
                                        failuresOf[i],
                                        {}});
                    continue;
                }
                items_.push_back({candidate, {}});
            } else {
                for (const auto& uri : lv2Plugins[candidates_[i].path]) {
                    if (failedPlugins[i].count(uri) == 0)
                        items_.push_back({candidate, uri});
                }
            }
            bundle.open = static_cast<int>(std::count_if(
                items_.begin(), items_.end(),
                [candidate](const Item& item) { return item.candidate == candidate; }));
            if (bundle.open == 0)
                Commit(candidate);
        }
    }

    // False when the scan had to give up.
    bool ScanPending() {
        if (items_.empty())
            return true;
        for (std::size_t i = 0; i < items_.size(); ++i)
            queue_.push_back(static_cast<int>(i));
        // One worker per core: a scan is mostly loading plug-ins' data and code,
        // which spreads over workers without any of them waiting for another.
        const std::size_t cores = UsableCores();
        slots_.resize(std::min<std::size_t>({items_.size(), cores, kMaxWorkers}));
        if (!EnsureTempFolder()) {
            Log("[ERROR] cannot create a temporary folder for the plugin scan");
            return false;
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].temp = tempFolder_ + "/worker" + std::to_string(i);
            if (!Spawn(slots_[i])) {
                StopAll();
                return false;
            }
        }
        bool gaveUp = false;
        while (!gaveUp && std::any_of(slots_.begin(), slots_.end(),
                                      [](const Slot& slot) { return slot.pid > 0; })) {
            if (cancelSignal != 0)
                break;
            std::vector<pollfd> fds;
            std::vector<Slot*> polled;
            auto nearest = Clock::now() + std::chrono::seconds(1);
            for (auto& slot : slots_) {
                if (slot.pid <= 0)
                    continue;
                fds.push_back({slot.fd, POLLIN, 0});
                polled.push_back(&slot);
                nearest = std::min(nearest, Deadline(slot));
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now())
                    .count();
            const int ready =
                poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
            if (ready < 0 && errno != EINTR) {
                Log(std::string("[ERROR] plugin scan: cannot watch the workers: ") +
                    std::strerror(errno));
                gaveUp = true;
                break;
            }
            for (std::size_t i = 0; i < polled.size() && !gaveUp && cancelSignal == 0; ++i) {
                Slot& slot = *polled[i];
                bool ended = false;
                if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    ended = !Read(slot);
                // A process the plug-in started may hold the pipe open after the
                // worker died: its end is noticed all the same.
                std::optional<int> status;
                if (!ended && !slot.done) {
                    int exited = 0;
                    if (waitpid(slot.pid, &exited, WNOHANG) == slot.pid) {
                        status = exited;
                        ReadWhatIsLeft(slot);
                    }
                }
                const bool timedOut =
                    !ended && !status && !slot.done && Clock::now() >= Deadline(slot);
                if (ended || status || slot.done || timedOut)
                    gaveUp = !End(slot, timedOut, status);
            }
        }
        if (gaveUp || cancelSignal != 0)
            StopAll();
        if (gaveUp)
            return false;
        if (cancelSignal != 0)
            Log("[INFO] plugin scan cancelled; keeping what was scanned");
        return true;
    }

    Clock::time_point Deadline(const Slot& slot) const {
        const double allowed = slot.ready ? timeLimit_ : std::max(kWorkerStartSeconds, timeLimit_);
        return slot.since +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(allowed));
    }

    void StopAll() {
        for (auto& slot : slots_) {
            if (slot.pid <= 0)
                continue;
            ::kill(slot.pid, SIGKILL);
            int status = 0;
            while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
            }
            Close(slot);
        }
    }

    void Close(Slot& slot) {
        if (slot.fd >= 0)
            close(slot.fd);
        if (slot.commandFd >= 0)
            close(slot.commandFd);
        slot.fd = -1;
        slot.commandFd = -1;
        slot.pid = -1;
        std::error_code error;
        fs::remove_all(slot.temp, error);
    }

    bool EnsureTempFolder() {
        if (!tempFolder_.empty())
            return true;
        std::string pattern = TempRoot() + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        tempFolder_ = pattern;
        return true;
    }

    void RemoveTempFolder() {
        if (tempFolder_.empty())
            return;
        std::error_code error;
        fs::remove_all(tempFolder_, error);
        tempFolder_.clear();
    }

    // Starts a worker; it gets its first item once it is ready.
    bool Spawn(Slot& slot) {
        std::error_code error;
        fs::remove_all(slot.temp, error);
        fs::create_directories(slot.temp, error);
        slot.ready = false;
        slot.done = false;
        slot.item.reset();
        slot.begun = false;
        slot.found.clear();
        slot.buffer.clear();
        slot.since = Clock::now();

        int reports[2];
        int commands[2];
        if (pipe2(reports, O_CLOEXEC) != 0)
            return false;
        if (pipe2(commands, O_CLOEXEC) != 0) {
            close(reports[0]);
            close(reports[1]);
            return false;
        }
        // Above the numbers the worker expects, so that dup2 always makes fresh copies.
        const auto above = [](int fd) {
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
            close(fd);
            return moved;
        };
        const int reportRead = above(reports[0]);
        const int reportWrite = above(reports[1]);
        const int commandRead = above(commands[0]);
        const int commandWrite = above(commands[1]);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, reportWrite, kReportFd);
        posix_spawn_file_actions_adddup2(&actions, commandRead, kCommandFd);
        std::vector<std::string> argvStrings{self_, "--scan-worker", std::to_string(kReportFd),
                                             std::to_string(kCommandFd)};
        std::vector<char*> argv;
        for (auto& argument : argvStrings)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Whatever a plug-in or JUCE leaves in the temporary folder goes with the worker.
        std::vector<std::string> envStrings;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
                envStrings.emplace_back(*variable);
        }
        envStrings.push_back("TMPDIR=" + slot.temp);
        std::vector<char*> envp;
        for (auto& variable : envStrings)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, self_.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(reportWrite);
        close(commandRead);
        if (spawned != 0) {
            close(reportRead);
            close(commandWrite);
            Log("[ERROR] cannot start the plugin scan worker: " +
                std::string(std::strerror(spawned)));
            return false;
        }
        slot.pid = pid;
        slot.fd = reportRead;
        slot.commandFd = commandWrite;
        std::string folders = protocol::kFolders;
        for (const auto& folder : lv2Folders_)
            folders += ' ' + EncodeField(folder);
        Send(slot, folders);
        return true;
    }

    // A worker that died meanwhile is noticed on its report pipe.
    static void Send(Slot& slot, const std::string& line) {
        const std::string text = line + '\n';
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t n = write(slot.commandFd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
    }

    // The next item, or the end of the work when none is left.
    void Feed(Slot& slot) {
        slot.since = Clock::now();
        if (queue_.empty()) {
            if (slot.commandFd >= 0)
                close(slot.commandFd);
            slot.commandFd = -1;
            return;
        }
        const int index = queue_.front();
        queue_.pop_front();
        const Item& item = items_[index];
        const auto& candidate = candidates_[item.candidate];
        slot.item = index;
        slot.begun = false;
        slot.found.clear();
        Send(slot, std::to_string(index) + ' ' + EncodeField(candidate.format) + ' ' +
                       EncodeField(candidate.path) + ' ' + EncodeField(item.plugin));
    }

    // The reports a worker that already ended left in the pipe.
    void ReadWhatIsLeft(Slot& slot) {
        pollfd fd{slot.fd, POLLIN, 0};
        while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0 && Read(slot)) {
        }
    }

    // False once the worker closed its end.
    bool Read(Slot& slot) {
        char chunk[65536];
        ssize_t n;
        do {
            n = read(slot.fd, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        slot.buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t newline; (newline = slot.buffer.find('\n')) != std::string::npos;) {
            const std::string line = slot.buffer.substr(0, newline);
            slot.buffer.erase(0, newline + 1);
            Handle(slot, line);
        }
        return true;
    }

    void Handle(Slot& slot, const std::string& line) {
        const auto fields = SplitFields(line);
        if (fields.empty())
            return;
        const std::string_view kind = fields[0];
        if (kind == protocol::kReady) {
            slot.ready = true;
            Feed(slot);
            return;
        }
        if (kind == protocol::kDone) {
            slot.done = true;
            return;
        }
        int number = -1;
        if (fields.size() >= 2)
            std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), number);
        // Only the item this worker was given.
        if (!slot.item || number != *slot.item)
            return;
        const Item& item = items_[number];
        const auto field = [&fields](std::size_t i) {
            return i < fields.size() ? DecodeField(fields[i]).value_or("") : std::string();
        };
        if (kind == protocol::kBegin) {
            auto& bundle = bundles_[item.candidate];
            if (!bundle.announced) {
                bundle.announced = true;
                Log("[DEBUG] scanning " + candidates_[item.candidate].format +
                    " plugin: " + candidates_[item.candidate].path);
            }
            slot.begun = true;
            slot.since = Clock::now();
        } else if (kind == protocol::kFound) {
            juce::PluginDescription description;
            const auto xml = juce::parseXML(juce::String::fromUTF8(field(2).c_str()));
            if (xml != nullptr && description.loadFromXml(*xml))
                slot.found.push_back(description);
        } else if (kind == protocol::kRefused) {
            Log("[WARN] plugin cannot be loaded: " +
                PluginLabel(candidates_[item.candidate].path, item.plugin) + ": " + field(2));
        } else if (kind == protocol::kEnd) {
            auto& found = bundles_[item.candidate].found;
            found.insert(found.end(), slot.found.begin(), slot.found.end());
            slot.item.reset();
            slot.found.clear();
            slot.unexplainedDeaths = 0;
            Resolve(item.candidate);
            Feed(slot);
        }
    }

    // A worker that closed its end is on its way out: give it a moment to end by
    // itself, so that how it ended is its own doing and not our kill.
    static bool Reap(pid_t pid, int& status, bool wait) {
        const auto until = Clock::now() + std::chrono::seconds(wait ? 2 : 0);
        for (;;) {
            const pid_t result = waitpid(pid, &status, WNOHANG);
            if (result == pid)
                return true;
            if (result < 0 && errno != EINTR)
                return true;
            if (Clock::now() >= until)
                return false;
            usleep(5000);
        }
    }

    // The worker ended, finished or ran out of time. False when the scan must give up.
    bool End(Slot& slot, bool timedOut, std::optional<int> reaped) {
        int status = reaped.value_or(0);
        if (!reaped && !Reap(slot.pid, status, !timedOut && cancelSignal == 0)) {
            ::kill(slot.pid, SIGKILL);
            while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        Close(slot);
        if (slot.done && !slot.item)
            return true;
        // Killed together with us (a cancel reaches the whole process group).
        if (cancelSignal != 0 ||
            (!timedOut && WIFSIGNALED(status) && IsCancelSignal(WTERMSIG(status)))) {
            cancelSignal = cancelSignal != 0 ? cancelSignal : SIGTERM;
            return true;
        }
        std::string reason;
        std::string what;
        if (timedOut) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", timeLimit_);
            reason = "hung";
            what = std::string("did not finish loading within ") + seconds + " s";
        } else if (WIFSIGNALED(status)) {
            reason = "crashed";
            what = std::string("crashed during scan (") + strsignal(WTERMSIG(status)) + ")";
        } else {
            reason = "exited";
            what = "ended the scanning process (status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        }
        if (slot.item && slot.begun) {
            RecordFailure(items_[*slot.item], reason, what);
            slot.unexplainedDeaths = 0;
        } else {
            // Nothing of a plug-in ran: the item goes back for the next worker.
            if (slot.item)
                queue_.push_front(*slot.item);
            if (++slot.unexplainedDeaths >= kUnexplainedDeathsAllowed) {
                Log("[ERROR] plugin scan worker " + what +
                    " outside any plugin, again; scan abandoned");
                return false;
            }
            Log("[WARN] plugin scan worker " + what + " outside any plugin; starting a new one");
        }
        slot.item.reset();
        if (!queue_.empty() && !Spawn(slot))
            return false;
        return true;
    }

    void RecordFailure(const Item& item, const std::string& reason, const std::string& what) {
        const auto& scanned = candidates_[item.candidate];
        Log("[WARN] plugin " + what + ": " + PluginLabel(scanned.path, item.plugin));
        failed_.push_back({scanned.format, scanned.path, item.plugin, scanned.fingerprint, reason});
        ++failedCount_;
        ++bundles_[item.candidate].failures;
        Resolve(item.candidate);
    }

    void Resolve(int candidate) {
        if (--bundles_[candidate].open == 0)
            Commit(candidate);
    }

    // The candidate's new findings replace whatever the list held for it.
    void Commit(int candidate) {
        auto& scan = bundles_[candidate];
        list_.erase(std::remove_if(list_.begin(), list_.end(),
                                   [candidate](const auto& e) { return e.owner == candidate; }),
                    list_.end());
        ScannedBundle bundle{candidates_[candidate].format,
                             candidates_[candidate].path,
                             candidates_[candidate].fingerprint,
                             scan.failures,
                             {}};
        for (const auto& found : scan.found) {
            const auto tidy = Tidy(found);
            if (!tidy) {
                Log("[WARN] plugin not listed, its path cannot be written to the list: " +
                    EncodeField(found.fileOrIdentifier.toStdString()));
                continue;
            }
            bundle.identifiers.push_back(Identifier(*tidy));
            list_.push_back({*tidy, candidate});
        }
        if (scan.announced) {
            Log("[DEBUG] scanned " + candidates_[candidate].format +
                " plugin: " + candidates_[candidate].path + " (" +
                std::to_string(bundle.identifiers.size()) + " listed)");
        }
        scanned_.push_back(std::move(bundle));
        ++scannedCount_;
    }

    bool Finish() {
        if (!WriteKnownPlugins(knownFile_, list_)) {
            Log("[ERROR] cannot write the plugin list to '" + knownFile_ + "'");
            return false;
        }
        WriteScannedBundles(cacheFile_, scanned_);
        WriteFailedPlugins(failedFile_, failed_);
        Log("[INFO] plugin scan " + std::string(cancelSignal != 0 ? "cancelled" : "finished") +
            ": " + std::to_string(list_.size()) + " plugins listed, " +
            std::to_string(scannedCount_) + " bundles scanned, " + std::to_string(unchangedCount_) +
            " unchanged, " + std::to_string(failedCount_) + " plugins failed");
        return true;
    }

    std::string self_;
    std::string knownFile_;
    std::string failedFile_;
    std::string cacheFile_;
    std::vector<std::string> vst3Folders_;
    std::vector<std::string> lv2Folders_;
    double timeLimit_;

    std::vector<ScanCandidate> candidates_;
    std::vector<BundleScan> bundles_;
    std::vector<Item> items_;
    std::vector<Slot> slots_;
    std::deque<int> queue_;  // items no worker has been given yet
    std::vector<ListEntry> list_;
    std::vector<FailedPlugin> failed_;
    std::vector<ScannedBundle> scanned_;
    std::string tempFolder_;
    int scannedCount_ = 0;
    int unchangedCount_ = 0;
    int failedCount_ = 0;
};

}  // namespace

double PluginScanTimeLimitSeconds() {
    if (const char* value = std::getenv("MORVANE_PLUGIN_SCAN_TIME_LIMIT")) {
        char* end = nullptr;
        const double seconds = std::strtod(value, &end);
        if (end != value && *end == '\0' && seconds > 0.0)
            return seconds;
    }
    return 30.0;
}

int RunPluginScanSupervisor(const std::string& selfExecutable,
                            const std::vector<std::string>& arguments) {
    return Supervisor(selfExecutable, arguments).Run();
}

}  // namespace quorvin::marnic
