/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include "tolvik.h"

namespace quorvin::marnic {

// A level in dB on the meters' 0…1 scale. Without an open device the engine
// answers 0 dB for every meter, which must show as silence, not full scale.
inline float meter_level(float decibel, bool has_channels) {
    return has_channels ? tolvik_normalize_decibel(decibel) : 0.0f;
}

}  // namespace quorvin::marnic
