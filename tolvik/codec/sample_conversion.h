/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cmath>
#include <cstdint>

namespace tolvik {

// x * 32767 limited to -32768...32767 and converted toward zero: 1.0 -> 32767,
// -1.0 -> -32767, -1.5 -> -32768. NaN becomes 0.
inline std::int16_t float_to_int16(float x) noexcept {
    const double scaled = static_cast<double>(x) * 32767.0;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(std::trunc(scaled));
}

}  // namespace tolvik
