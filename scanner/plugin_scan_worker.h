#pragma once

#include <string>

namespace quorvin::marnic {

// Loads the candidates of the job file one at a time in this process, each LV2
// plug-in instantiated once and released, and reports every step on the file
// descriptor (scan_protocol.h). A plug-in may crash, hang or end this process at
// any point: the supervisor reads the reports and knows which one it was. Ends
// the process without unloading anything (a library that crashes while being
// unloaded must not spoil a finished scan); returns only on a bad job.
int RunPluginScanWorker(const std::string& jobFile, int reportFd);

}  // namespace quorvin::marnic
