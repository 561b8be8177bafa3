/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>

#include "plugin_slot_data_adaptor.h"

namespace quorvin::marnic {

// The master strip's four effect slots (the QML property Project.masterSlots),
// kept in step with the project's effect changes like a track's. The base is
// named in full: the QML tools read it as written.
class MasterSlotsViewModel : public quorvin::marnic::PluginSlotDataAdaptor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")

public:
    explicit MasterSlotsViewModel(ProjectViewModel& project);

    ProjectViewModel* GetProject() const override { return &project_; }
    int GetTrackIdForPluginSlot() const override { return -1; }

private:
    ProjectViewModel& project_;
};

}  // namespace quorvin::marnic
