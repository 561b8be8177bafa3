/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QQuickView>

#include "fixed_size_window.h"

namespace quorvin::marnic {

// The fixed-size Qt Quick window of a built-in effect's editor.
class BundledEffectWindow : public FixedSizeWindow<QQuickView> {
public:
    BundledEffectWindow() { setResizeMode(QQuickView::SizeRootObjectToView); }
};

}  // namespace quorvin::marnic
