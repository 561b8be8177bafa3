// SPDX-License-Identifier: GPL-3.0-or-later
#include "abstract_plugin_instance.h"

namespace quorvin::marnic {

// Goes through the opaque state bytes; being virtual, a subclass can copy more directly.
void AbstractPluginInstance::CopyPluginStateTo(AbstractPluginInstance& other) const {
    other.SetPluginState(GetPluginState());
}

}  // namespace quorvin::marnic
