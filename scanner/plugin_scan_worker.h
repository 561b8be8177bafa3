/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace quorvin::marnic {

// Loads the items the supervisor sends on commandFd one at a time in this
// process, each LV2 plug-in created, prepared and released once, and reports
// every step on reportFd (scan_protocol.h). A plug-in may crash, hang or end
// this process at any point: the supervisor reads the reports and knows which
// one it was. Ends the process without unloading anything (a library that
// crashes while being unloaded must not spoil a finished scan); returns only
// when the supervisor's first line is not understood.
int RunPluginScanWorker(int reportFd, int commandFd);

}  // namespace quorvin::marnic
