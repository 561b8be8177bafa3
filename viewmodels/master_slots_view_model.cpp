// SPDX-License-Identifier: GPL-3.0-or-later
#include "master_slots_view_model.h"

#include "project_view_model.h"

namespace quorvin::marnic {

// Loading or swapping plugins rebuilds the slots, while slot-state updates refresh only the
// states. The project is held by reference, so it must outlive this object.
MasterSlotsViewModel::MasterSlotsViewModel(ProjectViewModel& project) : project_(project) {
    connect(&project_, &ProjectViewModel::loadedPluginsChanged, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(&project_, &ProjectViewModel::pluginSwapped, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(&project_, &ProjectViewModel::updatePluginSlotState, this,
            &PluginSlotDataAdaptor::UpdateFxSlotStates);
}

}  // namespace quorvin::marnic
