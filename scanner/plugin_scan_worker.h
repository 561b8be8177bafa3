#pragma once

#include <string>
#include <vector>

namespace quorvin::marnic {

// Scans the plug-ins of every format JUCE hosts here, loading one candidate at a
// time, and writes the known-plug-in list after each. Candidates recorded as
// crashed are skipped. Returns the process exit code.
int RunPluginScanWorker(const std::string& knownPluginFile, const std::string& crashedPluginFile,
                        const std::vector<std::string>& folders);

}  // namespace quorvin::marnic
