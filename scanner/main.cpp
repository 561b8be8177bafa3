// MorvanePluginScanner <known-plug-in file> <crashed-plug-in file> [folder ...]
//
// Finds the VST3 plug-ins under the folders (and the LV2 plug-ins on LV2's own
// search path), writes what it found to the known-plug-in file in JUCE's
// known-plug-in XML format, and records plug-ins that crash while being loaded
// in the crashed-plug-in file so that later scans skip them.
#include <unistd.h>
#include <cstdio>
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
    const bool worker = !arguments.empty() && arguments.front() == "--scan-worker";
    if (worker)
        arguments.erase(arguments.begin());
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <known-plugin-file> <crashed-plugin-file> [folder ...]\n",
                     argv[0]);
        return 2;
    }
    if (worker) {
        const std::vector<std::string> folders(arguments.begin() + 2, arguments.end());
        return quorvin::marnic::RunPluginScanWorker(arguments[0], arguments[1], folders);
    }
    return quorvin::marnic::RunPluginScanSupervisor(SelfExecutable(argv[0]), arguments);
}
