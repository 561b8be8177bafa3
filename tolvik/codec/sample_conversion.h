/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cmath>
#include <cstdint>

namespace tolvik {

// std::lround without its library call (a call per sample doubled the cost of
// decoding an MP3). Adding the half is exact here: a float times a 16 or 24-bit
// scale has at most 48 significant bits, well inside a double's.
inline double round_half_away(double scaled) noexcept {
    return std::trunc(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
}

// x * 32767 limited to -32768...32767 and rounded to the nearest integer: 1.0 ->
// 32767, -1.0 -> -32767, -1.5 -> -32768. NaN becomes 0. Rounding (not cutting
// toward zero) makes a 16-bit sample read as a float come back as the same integer.
inline std::int16_t float_to_int16(float x) noexcept {
    const double scaled = static_cast<double>(x) * 32767.0;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(round_half_away(scaled));
}

// The same for 24-bit integers (x * 8388607 limited to -8388608...8388607).
inline std::int32_t float_to_int24(float x) noexcept {
    const double scaled = static_cast<double>(x) * 8388607.0;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 8388607.0)
        return 8388607;
    if (scaled <= -8388608.0)
        return -8388608;
    return static_cast<std::int32_t>(round_half_away(scaled));
}

}  // namespace tolvik
