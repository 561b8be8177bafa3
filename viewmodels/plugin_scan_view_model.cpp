// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_scan_view_model.h"

#include "audio_plugin_scanner.h"
#include "c_strings.h"
#include "plugin_file_locations.h"

namespace quorvin::marnic {

// inProgressChanged fires only when inProgress turns from false to true; a start during a running
// scan passes its paths to the scanner again but emits nothing.
void PluginScanViewModel::start() {
    scanner_.ScanPlugins(to_utf8(plugin_scanner_executable_file_url().toLocalFile()),
                         to_utf8(plugin_list_persistence_file_url().toLocalFile()),
                         to_utf8(plugin_blacklist_persistence_file_url().toLocalFile()),
                         DefaultPluginScanFolders());
    if (!inProgress_) {
        inProgress_ = true;
        Q_EMIT inProgressChanged();
    }
}

void PluginScanViewModel::cancel() {
    scanner_.CancelPluginScan();
}

// An outcome that tests true means the scan ended. It is discarded, and finished is emitted before
// inProgress goes false.
void PluginScanViewModel::Update() {
    if (AudioPluginScanner::Outcome outcome = scanner_.Update()) {
        outcome.reset();
        Q_EMIT finished();
        inProgress_ = false;
        Q_EMIT inProgressChanged();
    }
}

}  // namespace quorvin::marnic
