// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_save_probe.h"

#include <QFileInfo>

#include "project_view_model.h"

namespace quorvin::marnic::test {

AutoSaveProbe::AutoSaveProbe(ProjectViewModel& project, QObject* parent)
    : QObject(parent), project_(project) {}

void AutoSaveProbe::performAutoSave() {
    project_.PerformAutoSave();
    // Blocks on WaitForAutoSave before returning, so an autoSaveExists() call made right after
    // sees the result of this save.
    project_.WaitForAutoSave();
}

bool AutoSaveProbe::autoSaveExists() const {
    // Looks only at the path the view model reports now.
    return QFileInfo::exists(project_.GetAutoSavePath());
}

}  // namespace quorvin::marnic::test
