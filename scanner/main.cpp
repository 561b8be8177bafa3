// SPDX-License-Identifier: GPL-3.0-or-later
// MorvanePluginScanner <known-plug-in file> <crashed-plug-in file> [folder ...]
//
// Finds the VST3 plug-ins under the folders and the LV2 plug-ins in the folders
// of LV2_PATH (or LV2's standard folders), loads each once in a worker process,
// writes what it found to the known-plug-in file in JUCE's known-plug-in XML
// format, and records plug-ins that crash, hang or end the worker in the
// crashed-plug-in file so that later scans skip them until they change. Exits
// with 0 exactly when the list was written.
//
// Environment: MORVANE_PLUGIN_SCAN_TIME_LIMIT, the seconds one plug-in may take
// to load (30 by default).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin_scan_supervisor.h"
#include "plugin_scan_worker.h"

namespace {

std::string SelfExecutable(const char* argv0) {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return argv0;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Started by the scanner itself: <report descriptor> <command descriptor>.
    if (arguments.size() == 3 && arguments.front() == "--scan-worker")
        return quorvin::marnic::RunPluginScanWorker(std::atoi(arguments[1].c_str()),
                                                    std::atoi(arguments[2].c_str()));
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <known-plugin-file> <crashed-plugin-file> [folder ...]\n",
                     argv[0]);
        return 2;
    }
    return quorvin::marnic::RunPluginScanSupervisor(SelfExecutable(argv[0]), arguments);
}
