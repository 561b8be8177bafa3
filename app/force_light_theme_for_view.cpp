// SPDX-License-Identifier: GPL-3.0-or-later
#include "force_light_theme_for_view.h"

namespace quorvin::marnic {

// macOS builds use force_light_theme_for_view.mm instead.
void force_light_theme_for_view(void* /*view*/) {}

}  // namespace quorvin::marnic
