/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <string>
#include <vector>

namespace quorvin::marnic {

// Runs the scan in worker processes of this program and keeps every file: the
// known-plug-in list, the failed plug-ins (the crashed-plug-in file) and what it
// finished (a cache beside the list, so that a repeat scan loads only what
// changed). A worker that crashes, hangs past the time limit or ends without
// reporting costs only the plug-in it was loading: that one is recorded and a
// fresh worker goes on with the rest. SIGTERM, SIGINT or SIGHUP cancel: the
// worker is stopped, the plug-in it was loading is not held against it, and what
// was scanned so far is written. Returns 0 exactly when the list was written.
//
// arguments: <known-plug-in file> <crashed-plug-in file> [VST3 folder ...]
int RunPluginScanSupervisor(const std::string& selfExecutable,
                            const std::vector<std::string>& arguments);

// The time one plug-in may take to load: 30 s, or the seconds given in the
// environment variable MORVANE_PLUGIN_SCAN_TIME_LIMIT.
double PluginScanTimeLimitSeconds();

}  // namespace quorvin::marnic
