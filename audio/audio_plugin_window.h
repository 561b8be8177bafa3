/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QWindow>

#include "fixed_size_window.h"

namespace quorvin::marnic {

// The fixed-size top-level window into which a hosted plug-in's editor is
// embedded as a native child. Closing it only calls the will-close callback.
// (Only macOS has a system appearance that plug-in editors would follow; nothing
// to force on other platforms.)
class AudioPluginWindow : public FixedSizeWindow<QWindow> {};

}  // namespace quorvin::marnic
