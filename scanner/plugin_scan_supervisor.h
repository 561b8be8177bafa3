#pragma once

#include <string>
#include <vector>

namespace quorvin::marnic {

// Runs the scan in child processes of this program: a child that a plug-in
// crashes leaves that plug-in in the crashed-plug-in file, and the next child
// goes on with the rest. Returns the process exit code.
int RunPluginScanSupervisor(const std::string& selfExecutable,
                            const std::vector<std::string>& arguments);

}  // namespace quorvin::marnic
