#include "plugin_scan_supervisor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstdio>

#include "crashed_plugin_record.h"

extern char** environ;

namespace quorvin::marnic {
namespace {

// Returns the wait status, or -1 when the child could not be started.
int RunWorker(const std::string& selfExecutable, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv_strings{selfExecutable, "--scan-worker"};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_strings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, selfExecutable.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

}  // namespace

int RunPluginScanSupervisor(const std::string& selfExecutable,
                            const std::vector<std::string>& arguments) {
    const std::string& crashedPluginFile = arguments.at(1);
    for (;;) {
        const auto crashedBefore = CrashedPluginRecord::Read(crashedPluginFile);
        const int status = RunWorker(selfExecutable, arguments);
        if (status == -1) {
            std::fprintf(stderr, "[ERROR] cannot start the plugin scan worker\n");
            return 1;
        }
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        // The worker died. It only goes on when the crash was pinned on a
        // candidate that the next worker will skip; otherwise it would die again.
        const auto crashedAfter = CrashedPluginRecord::Read(crashedPluginFile);
        if (crashedAfter.size() <= crashedBefore.size()) {
            std::fprintf(stderr, "[ERROR] plugin scan worker died outside a plugin\n");
            return 1;
        }
        for (const auto& entry : crashedAfter) {
            if (crashedBefore.count(entry) == 0)
                std::printf("[WARN] plugin crashed during scan: %s\n", entry.c_str());
        }
        std::fflush(stdout);
    }
}

}  // namespace quorvin::marnic
