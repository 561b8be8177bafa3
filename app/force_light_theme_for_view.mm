// SPDX-License-Identifier: GPL-3.0-or-later
#include "force_light_theme_for_view.h"

#import <AppKit/AppKit.h>

namespace quorvin::marnic {

void force_light_theme_for_view(void* view) {
    if (view == nullptr) return;
    [(__bridge NSView*)view setAppearance:[NSAppearance appearanceNamed:NSAppearanceNameAqua]];
}

}  // namespace quorvin::marnic
