/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace quorvin::marnic {

// Plug-in editors are drawn for a light background; on macOS a dark system
// appearance would otherwise reach their native controls. `view` is the native
// view hosting the editor (an NSView* there). Elsewhere editors are not themed
// by the system, so this does nothing.
void force_light_theme_for_view(void* view);

}  // namespace quorvin::marnic
