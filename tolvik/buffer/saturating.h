/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tolvik {

// Float to unsigned conversions that never overflow: NaN and negative values give
// 0, values beyond the type's range give its largest value.
template <class U>
constexpr U saturating_cast(double value) noexcept {
    if (!(value > 0.0))
        return 0;
    // 2^bits as a double; every value below it converts exactly after truncation.
    constexpr double limit = static_cast<double>(std::numeric_limits<U>::max()) + 1.0;
    if (value >= limit)
        return std::numeric_limits<U>::max();
    return static_cast<U>(value);
}

inline std::size_t saturating_frames(double value) noexcept {
    return saturating_cast<std::size_t>(value);
}
inline std::size_t saturating_round(double value) noexcept {
    return saturating_cast<std::size_t>(std::round(value));
}

}  // namespace tolvik
