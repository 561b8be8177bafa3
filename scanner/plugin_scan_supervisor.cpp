// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_scan_supervisor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <poll.h>
#include <sched.h>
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

#include "known_plugin_list.h"
#include "lv2_bundle_index.h"
#include "plugin_search_folders.h"
#include "scan_candidates.h"
#include "scan_plan.h"
#include "scan_protocol.h"
#include "scan_records.h"
#include "scan_text.h"
#include "scan_worker_process.h"

namespace quorvin::marnic {
namespace {

namespace fs = std::filesystem;
namespace protocol = scan_protocol;
using Clock = std::chrono::steady_clock;

// Setting up a worker runs no plug-in code, so it gets a fixed allowance.
constexpr double kWorkerStartSeconds = 60.0;
// Workers that die twice in a row outside any plug-in will not do better a third time.
constexpr int kUnexplainedDeathsAllowed = 2;
// A ceiling on worker processes whatever the core count; ScanPending also caps the number of
// workers at the item count.
constexpr std::size_t kMaxWorkers = 4;
// Temporary folder names are this prefix, the supervisor's pid and a random suffix.
// RemoveAbandonedTempFolders reads the pid back out of the name.
constexpr const char* kTempPrefix = "morvane-plugin-scan-";

// Written only by the signal handler and read by the scan loop and End; volatile sig_atomic_t is
// the type a handler may write.
volatile std::sig_atomic_t cancelSignal = 0;

void OnCancelSignal(int signal) {
    // Only the signal's number is recorded; the reaction happens in the scan loop.
    cancelSignal = signal;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocking poll returns at once
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    // With SIGPIPE ignored, a write to a pipe whose reader is gone fails with an error instead of
    // ending this process.
    std::signal(SIGPIPE, SIG_IGN);
}

// The same three signals the handlers catch. End uses this to tell a worker killed along with the
// process group from one that crashed.
bool IsCancelSignal(int signal) {
    return signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
}

// One line each: a path with a line break in it must not start a line of its own.
void Log(const std::string& line) {
    std::string printable;
    for (const char c : line) {
        // Control bytes become %XX, e.g. a newline (0x0A) becomes "%0A". Bytes from 0x20 up,
        // including UTF-8 sequences, pass unchanged thanks to the unsigned cast.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            printable += escaped;
        } else {
            printable += c;
        }
    }
    std::printf("%s\n", printable.c_str());
    // Flushing each line makes progress visible at once even when stdout is a pipe and fully
    // buffered.
    std::fflush(stdout);
}

std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Folders of scans that were killed outright (SIGKILL leaves no chance to tidy up).
void RemoveAbandonedTempFolders() {
    std::error_code error;
    for (fs::directory_iterator it(TempRoot(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // rfind with position 0 is a prefix test, so only names starting with the prefix are
        // considered.
        if (name.rfind(kTempPrefix, 0) != 0)
            continue;
        // strtol stops at the '-' after the digits, e.g. "morvane-plugin-scan-4242-Ab12Cd" gives
        // 4242.
        const long pid = std::strtol(name.c_str() + std::strlen(kTempPrefix), nullptr, 10);
        // Signal 0 only probes whether the process exists, and ESRCH means it does not. A name
        // with no usable pid is also removed, while a live owner, or one this process may not
        // signal, keeps its folder.
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            // Removal errors are ignored, so a folder that cannot be deleted is simply left.
            fs::remove_all(it->path(), ignored);
        }
    }
}

// The cores this process may run on (a container or taskset may allow fewer
// than the machine has).
std::size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores in this process's affinity mask. If that call fails, hardware_concurrency
    // is used, floored at 1 because it may report 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string PluginLabel(const std::string& bundle, const std::string& plugin) {
    // E.g. bundle "/x/a.lv2" and plug-in "urn:p" give "/x/a.lv2 (urn:p)". An item with no plug-in
    // named shows only the bundle path.
    return plugin.empty() ? bundle : bundle + " (" + plugin + ")";
}

// What the scan of one bundle has gathered so far, from whichever workers.
struct BundleScan {
    // Filled from each item's findings when its End line arrives; Commit tidies them into the
    // list.
    std::vector<juce::PluginDescription> found;
    // Set from the plan and decremented by Resolve; the bundle is committed when it reaches zero.
    int open = 0;  // items not yet loaded or failed
    // Starts at the plan's count and grows with RecordFailure; stored in the bundle's cache
    // record.
    int failures = 0;
    // Set when the first item of the bundle begins, so "scanning" is logged once and Commit logs
    // "scanned" only for bundles that logged a start.
    bool announced = false;
};

// A worker process and the item it is loading.
struct Slot {
    // Not reset by Spawn, so it counts consecutive deaths across respawns of this slot. It is
    // reset by an End line or a recorded failure.
    int unexplainedDeaths = 0;
    ScanWorkerProcess worker;
    // Set by the Ready line; until then Deadline grants the longer start allowance.
    bool ready = false;
    // Set by the Done line. End then treats the exit as normal when no item is outstanding.
    bool done = false;
    std::optional<int> item;  // sent to the worker and not finished
    // Set by the Begin line. It separates a death while a plug-in loads (recorded as a failure)
    // from one before it (the item is requeued).
    bool begun = false;
    // Found lines for the current item, moved into its bundle only on End, so a worker that dies
    // mid-item contributes nothing.
    std::vector<juce::PluginDescription> found;
    // Start of the current deadline; reset by Spawn, Feed and a Begin line.
    Clock::time_point since;
    // This worker's own folder under tempFolder_, handed to Start.
    std::string temp;
};

// Owns the whole scan. Run calls Prepare, ScanPending and Finish in that order: bundles_, items_
// and list_ from Prepare are updated through Handle, End, Resolve and Commit as workers report,
// and Finish writes the result.
class Supervisor {
public:
    // at(0) and at(1) throw when fewer than two arguments are given; main rejects that case first.
    // The cache file sits beside the list, e.g. "known.xml" gives "known.xml.cache".
    Supervisor(std::string selfExecutable, const std::vector<std::string>& arguments)
        : self_(std::move(selfExecutable)),
          knownFile_(arguments.at(0)),
          failedFile_(arguments.at(1)),
          cacheFile_(knownFile_ + ".cache"),
          vst3Folders_(arguments.begin() + 2, arguments.end()),
          lv2Folders_(Lv2SearchFolders()),
          timeLimit_(PluginScanTimeLimitSeconds()) {}

    // Handlers are installed first so a cancel during preparation is seen. Old folders are swept
    // before this run's folder exists, and the temporary folder is removed whatever the outcome. A
    // cancelled scan still reaches Finish, while one that gave up returns 1 without writing.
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
        // VST3 candidates come first and LV2 ones after. A candidate's index here is the number
        // used by ScanItem::candidate, bundles_ and ListEntry::owner.
        candidates_ = FindVst3Candidates(vst3Folders_);
        auto lv2 = FindLv2Candidates(lv2Folders_);
        candidates_.insert(candidates_.end(), lv2.begin(), lv2.end());
        bundles_.resize(candidates_.size());

        const std::vector<juce::PluginDescription> known = ReadKnownPlugins(knownFile_);
        std::vector<ListedPlugin> listed;
        for (const auto& description : known) {
            // Each listed plug-in gives PlanScan its identifier, format and path, plus a flag that
            // is true only for LV2 entries whose category is "Plugin".
            listed.push_back(
                {Identifier(description), description.pluginFormatName.toStdString(),
                 description.fileOrIdentifier.toStdString(),
                 description.pluginFormatName == kLv2Format && description.category == "Plugin"});
        }
        // The bundle index is passed as a lambda, so the lilv manifest load happens only if
        // PlanScan calls it.
        ScanPlan plan =
            PlanScan(candidates_, ReadFailedPlugins(failedFile_), ReadScannedBundles(cacheFile_),
                     listed, [this] { return Lv2PluginsByBundle(lv2Folders_); });
        failed_ = std::move(plan.failed);
        scanned_ = std::move(plan.finished);
        items_ = std::move(plan.items);
        unchangedCount_ = plan.unchangedCount;
        // listedOwners parallels known. Entries with owner -1 are left out of list_, and the rest
        // carry their candidate so that Commit can replace them.
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (plan.listedOwners[i] >= 0)
                list_.push_back({known[i], plan.listedOwners[i]});
        }
        // Each bundle takes its failure and open-item counts from the plan; open then falls as
        // items resolve.
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            bundles_[i].failures = plan.failuresOf[i];
            bundles_[i].open = plan.openItems[i];
            // Nothing of it to load (an LV2 bundle whose every plug-in failed):
            // finished as it is.
            if (!plan.skipped[i] && plan.openItems[i] == 0)
                Commit(static_cast<int>(i));
        }
    }

    // False when the scan had to give up.
    bool ScanPending() {
        // With no items, no workers or temporary folder are made, and true lets Finish still write
        // the list.
        if (items_.empty())
            return true;
        for (std::size_t i = 0; i < items_.size(); ++i)
            queue_.push_back(static_cast<int>(i));
        // One worker per core: a scan is mostly loading plug-ins' data and code,
        // which spreads over workers without any of them waiting for another.
        const std::size_t cores = UsableCores();
        // Made once and never moved: each owns its worker process.
        slots_ = std::vector<Slot>(std::min<std::size_t>({items_.size(), cores, kMaxWorkers}));
        // The temporary folder is created only when there is work to load.
        if (!EnsureTempFolder()) {
            Log("[ERROR] cannot create a temporary folder for the plugin scan");
            return false;
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].temp = tempFolder_ + "/worker" + std::to_string(i);
            // If any worker fails to start, those already started are stopped and the scan gives
            // up.
            if (!Spawn(slots_[i])) {
                StopAll();
                return false;
            }
        }
        bool gaveUp = false;
        // The loop runs while any worker is active. A slot that ends with the queue empty is not
        // respawned, so the loop finishes once every slot has drained.
        while (!gaveUp && std::any_of(slots_.begin(), slots_.end(),
                                      [](const Slot& slot) { return slot.worker.Active(); })) {
            // Checked before each poll, so a cancel ends the loop within one round.
            if (cancelSignal != 0)
                break;
            std::vector<pollfd> fds;
            std::vector<Slot*> polled;
            // The wait is at most one second, shortened to the earliest slot deadline, so cancels
            // and timeouts are checked at least once a second even when no worker writes.
            auto nearest = Clock::now() + std::chrono::seconds(1);
            for (auto& slot : slots_) {
                if (!slot.worker.Active())
                    continue;
                fds.push_back({slot.worker.ReportFd(), POLLIN, 0});
                polled.push_back(&slot);
                nearest = std::min(nearest, Deadline(slot));
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now())
                    .count();
            // The added millisecond makes up for truncation: a deadline 250.6 ms away gives 250 +
            // 1 = 251 ms. A deadline already past gives 1 ms rather than a negative timeout.
            const int ready =
                poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
            // EINTR comes from a caught signal, since the handlers do not restart calls; the loop
            // goes on and the cancel check stops it.
            if (ready < 0 && errno != EINTR) {
                Log(std::string("[ERROR] plugin scan: cannot watch the workers: ") +
                    std::strerror(errno));
                gaveUp = true;
                break;
            }
            // polled[i] and fds[i] were filled in the same order, so they describe the same slot.
            for (std::size_t i = 0; i < polled.size() && !gaveUp && cancelSignal == 0; ++i) {
                Slot& slot = *polled[i];
                bool ended = false;
                // Lines read are passed to Handle, which may feed a new item or mark the slot
                // done. Read returning false means the report pipe has ended.
                if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    ended = !slot.worker.Read(Reader(slot));
                // A process the plug-in started may hold the pipe open after the
                // worker died: its end is noticed all the same.
                std::optional<int> status;
                if (!ended && !slot.done) {
                    status = slot.worker.Exited();
                    if (status)
                        slot.worker.ReadWhatIsLeft(Reader(slot));
                }
                // A timeout counts only when nothing else ended the slot in this round.
                const bool timedOut =
                    !ended && !status && !slot.done && Clock::now() >= Deadline(slot);
                // Any of the four ends this slot; End returning false gives up the whole scan.
                if (ended || status || slot.done || timedOut)
                    gaveUp = !End(slot, timedOut, status);
            }
        }
        // Both giving up and a cancel stop the remaining workers. A cancel still returns true, so
        // what was committed gets written.
        if (gaveUp || cancelSignal != 0)
            StopAll();
        if (gaveUp)
            return false;
        if (cancelSignal != 0)
            Log("[INFO] plugin scan cancelled; keeping what was scanned");
        return true;
    }

    Clock::time_point Deadline(const Slot& slot) const {
        // Before Ready the allowance is max(60, limit), so a limit of 5 s does not kill a starting
        // worker. After Ready it is the plug-in limit, e.g. since + 30 s by default.
        const double allowed = slot.ready ? timeLimit_ : std::max(kWorkerStartSeconds, timeLimit_);
        return slot.since +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(allowed));
    }

    void StopAll() {
        // Passes false, unlike End's usual call, so a worker is not given a moment to end by
        // itself.
        for (auto& slot : slots_)
            slot.worker.Finish(false);
    }

    // Hands the worker's report lines to Handle.
    std::function<void(const std::string&)> Reader(Slot& slot) {
        // Captures the slot by reference, which holds because slots_ is never resized after it is
        // built.
        return [this, &slot](const std::string& line) { Handle(slot, line); };
    }

    bool EnsureTempFolder() {
        if (!tempFolder_.empty())
            return true;
        // mkdtemp fills in the XXXXXX in place, hence the writable data(). The pid in the name
        // lets later runs tell whether this run is still alive.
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
        // Clearing the name makes a second call do nothing.
        tempFolder_.clear();
    }

    // Starts a worker; it gets its first item once it is ready.
    bool Spawn(Slot& slot) {
        // Resetting every per-item field lets a slot reused after a death start clean.
        slot.ready = false;
        slot.done = false;
        slot.item.reset();
        slot.begun = false;
        slot.found.clear();
        slot.since = Clock::now();
        if (!slot.worker.Start(self_, slot.temp))
            return false;
        // The first command lists the LV2 folders, each encoded and space-separated, before any
        // item is sent.
        std::string folders = protocol::kFolders;
        for (const auto& folder : lv2Folders_)
            folders += ' ' + EncodeField(folder);
        slot.worker.Send(folders);
        return true;
    }

    // The next item, or the end of the work when none is left.
    void Feed(Slot& slot) {
        // The deadline restarts from the moment an item (or the end of work) is handed over.
        slot.since = Clock::now();
        if (queue_.empty()) {
            // With no items left, the command pipe is closed; the slot then waits for Done or the
            // worker's exit.
            slot.worker.CloseCommands();
            return;
        }
        // Items taken from the front include any that End pushed back after a worker died before
        // beginning them.
        const int index = queue_.front();
        queue_.pop_front();
        const ScanItem& item = items_[index];
        const auto& candidate = candidates_[item.candidate];
        slot.item = index;
        slot.begun = false;
        slot.found.clear();
        // The command is "<item> <format> <path> <plugin>". The item number is what the worker's
        // replies must echo back.
        slot.worker.Send(std::to_string(index) + ' ' + EncodeField(candidate.format) + ' ' +
                         EncodeField(candidate.path) + ' ' + EncodeField(item.plugin));
    }

    void Handle(Slot& slot, const std::string& line) {
        const auto fields = SplitFields(line);
        // Blank lines are ignored.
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
        // An unparsable number leaves -1, which matches no item, so the line is dropped.
        if (fields.size() >= 2)
            std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), number);
        // Only the item this worker was given.
        if (!slot.item || number != *slot.item)
            return;
        const ScanItem& item = items_[number];
        const auto field = [&fields](std::size_t i) {
            // Missing fields, or ones DecodeField rejects, read as empty strings.
            return i < fields.size() ? DecodeField(fields[i]).value_or("") : std::string();
        };
        if (kind == protocol::kBegin) {
            auto& bundle = bundles_[item.candidate];
            // Only the first item of the bundle to begin logs the "scanning" line, even when
            // several workers load its items.
            if (!bundle.announced) {
                bundle.announced = true;
                Log("[DEBUG] scanning " + candidates_[item.candidate].format +
                    " plugin: " + candidates_[item.candidate].path);
            }
            slot.begun = true;
            // The plug-in's own deadline counts from when it starts loading.
            slot.since = Clock::now();
        } else if (kind == protocol::kFound) {
            juce::PluginDescription description;
            // Field 2 carries one description as XML; one that does not parse or load is dropped
            // silently.
            const auto xml = juce::parseXML(juce::String::fromUTF8(field(2).c_str()));
            if (xml != nullptr && description.loadFromXml(*xml))
                slot.found.push_back(description);
        } else if (kind == protocol::kRefused) {
            // Refused only logs; the item is still resolved by its End line like any other.
            Log("[WARN] plugin cannot be loaded: " +
                PluginLabel(candidates_[item.candidate].path, item.plugin) + ": " + field(2));
        } else if (kind == protocol::kEnd) {
            // On End, the item's findings join its bundle, Resolve may commit the bundle, and the
            // same worker is fed the next item.
            auto& found = bundles_[item.candidate].found;
            found.insert(found.end(), slot.found.begin(), slot.found.end());
            slot.item.reset();
            slot.found.clear();
            slot.unexplainedDeaths = 0;
            Resolve(item.candidate);
            Feed(slot);
        }
    }

    // The worker ended, finished or ran out of time. False when the scan must give up.
    bool End(Slot& slot, bool timedOut, std::optional<int> reaped) {
        // A worker that closed its end is on its way out: it gets a moment to end
        // by itself, so that how it ended is its own doing and not our kill.
        const int finished = slot.worker.Finish(!timedOut && cancelSignal == 0);
        // A status already reaped by Exited takes precedence over Finish's.
        const int status = reaped.value_or(finished);
        // A worker that reported Done with no item outstanding ended normally; nothing is recorded
        // and it is not respawned.
        if (slot.done && !slot.item)
            return true;
        // Killed together with us (a cancel reaches the whole process group).
        if (cancelSignal != 0 ||
            (!timedOut && WIFSIGNALED(status) && IsCancelSignal(WTERMSIG(status)))) {
            // When only the worker's status showed a cancel signal, SIGTERM is recorded so the
            // loop stops and Finish reports "cancelled".
            cancelSignal = cancelSignal != 0 ? cancelSignal : SIGTERM;
            return true;
        }
        std::string reason;
        std::string what;
        if (timedOut) {
            char seconds[32];
            // %g prints 30.0 as "30" and 2.5 as "2.5".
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
        // A death after Begin is charged to the plug-in being loaded. It is recorded as failed,
        // and the death counter restarts.
        if (slot.item && slot.begun) {
            RecordFailure(items_[*slot.item], reason, what);
            slot.unexplainedDeaths = 0;
        } else {
            // Nothing of a plug-in ran: the item goes back for the next worker.
            if (slot.item)
                queue_.push_front(*slot.item);
            // The first such death in a row gets a new worker; the second gives up the scan.
            if (++slot.unexplainedDeaths >= kUnexplainedDeathsAllowed) {
                Log("[ERROR] plugin scan worker " + what +
                    " outside any plugin, again; scan abandoned");
                return false;
            }
            Log("[WARN] plugin scan worker " + what + " outside any plugin; starting a new one");
        }
        slot.item.reset();
        // A new worker starts only when items remain; otherwise the slot stays inactive.
        if (!queue_.empty() && !Spawn(slot))
            return false;
        return true;
    }

    void RecordFailure(const ScanItem& item, const std::string& reason, const std::string& what) {
        const auto& scanned = candidates_[item.candidate];
        Log("[WARN] plugin " + what + ": " + PluginLabel(scanned.path, item.plugin));
        // The failure record keeps the candidate's fingerprint along with the reason.
        failed_.push_back({scanned.format, scanned.path, item.plugin, scanned.fingerprint, reason});
        ++failedCount_;
        ++bundles_[item.candidate].failures;
        // A failed item counts as finished for its bundle, so the bundle still commits with
        // whatever its other items found.
        Resolve(item.candidate);
    }

    void Resolve(int candidate) {
        // A bundle is committed when its last open item ends or fails.
        if (--bundles_[candidate].open == 0)
            Commit(candidate);
    }

    // The candidate's new findings replace whatever the list held for it.
    void Commit(int candidate) {
        auto& scan = bundles_[candidate];
        // Every entry owned by this candidate is removed, whether it came from the known file or
        // not. A bundle that found nothing therefore loses its listed plug-ins.
        list_.erase(std::remove_if(list_.begin(), list_.end(),
                                   [candidate](const auto& e) { return e.owner == candidate; }),
                    list_.end());
        ScannedBundle bundle{candidates_[candidate].format,
                             candidates_[candidate].path,
                             candidates_[candidate].fingerprint,
                             scan.failures,
                             {}};
        for (const auto& found : scan.found) {
            // Findings are tidied just as read entries are, so identifiers compare alike across
            // runs.
            const auto tidy = Tidy(found);
            if (!tidy) {
                Log("[WARN] plugin not listed, its path cannot be written to the list: " +
                    EncodeField(found.fileOrIdentifier.toStdString()));
                continue;
            }
            // The cache record lists only identifiers that made it into the list.
            bundle.identifiers.push_back(Identifier(*tidy));
            list_.push_back({*tidy, candidate});
        }
        if (scan.announced) {
            Log("[DEBUG] scanned " + candidates_[candidate].format +
                " plugin: " + candidates_[candidate].path + " (" +
                std::to_string(bundle.identifiers.size()) + " listed)");
        }
        // Appended after the plan's finished records, and written to the cache file by Finish.
        scanned_.push_back(std::move(bundle));
        ++scannedCount_;
    }

    bool Finish() {
        // Only the list's write decides the result. The cache and failure files are written after
        // it, and their outcome does not change the return value.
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

    // Indexed by candidate number.
    std::vector<ScanCandidate> candidates_;
    std::vector<BundleScan> bundles_;
    // Indexed by the item number sent to workers and echoed back in their replies.
    std::vector<ScanItem> items_;
    std::vector<Slot> slots_;
    std::deque<int> queue_;  // items no worker has been given yet
    std::vector<ListEntry> list_;
    // Starts as the plan's failures and grows with RecordFailure.
    std::vector<FailedPlugin> failed_;
    // Starts as the plan's finished bundles and grows with each Commit.
    std::vector<ScannedBundle> scanned_;
    std::string tempFolder_;
    int scannedCount_ = 0;
    int unchangedCount_ = 0;
    int failedCount_ = 0;
};

}  // namespace

// Only a whole string that parses as a positive number is accepted: "12.5" gives 12.5, while
// "12s", "", "0" or "-3" give 30.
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
    // Runs a temporary Supervisor, and its result is the process exit code.
    return Supervisor(selfExecutable, arguments).Run();
}

}  // namespace quorvin::marnic
