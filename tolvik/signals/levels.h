/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cmath>

namespace tolvik {

// Level units. Decibels have a floor of -60 for silence; normalized decibels map
// -60...0 dB onto 0...1 and are what gain controls and meters show.
inline constexpr float kSilenceDecibel = -60.0f;

inline float magnitude_to_decibel(float magnitude) noexcept {
    if (magnitude == 0.0f)
        return kSilenceDecibel;
    return 20.0f * std::log10(magnitude);
}

inline float decibel_to_magnitude(float decibel) noexcept {
    if (decibel <= kSilenceDecibel)
        return 0.0f;
    return std::pow(10.0f, decibel / 20.0f);
}

inline float normalize_decibel(float decibel) noexcept {
    const float normalized = (decibel - kSilenceDecibel) / -kSilenceDecibel;
    // NaN stays NaN; everything else is limited to 0...1.
    return std::isnan(normalized) ? normalized : std::clamp(normalized, 0.0f, 1.0f);
}

// A gain control's normalized value to the magnitude stored (no upper limit).
inline float normalized_gain_to_magnitude(float normalized) noexcept {
    return decibel_to_magnitude(normalized * 60.0f - 60.0f);
}

}  // namespace tolvik
