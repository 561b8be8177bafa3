/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <limits>

namespace tolvik {

// One stereo frame.
struct AudioFrame {
    float l = 0.0f;
    float r = 0.0f;
};

// One waveform summary point.
struct DecimatedSample {
    float min = 0.0f;
    float max = 0.0f;
    bool operator==(const DecimatedSample&) const = default;
};

// Starting values of a min/max fold: any real sample replaces them.
inline constexpr float kFoldMinStart = std::numeric_limits<float>::max();
inline constexpr float kFoldMaxStart = -std::numeric_limits<float>::max();

// Folds one value into a running min/max; NaN never replaces either side
// (comparisons with NaN are false).
inline void fold_min_max(float& min, float& max, float value_min, float value_max) noexcept {
    if (value_min < min)
        min = value_min;
    if (value_max > max)
        max = value_max;
}

}  // namespace tolvik
