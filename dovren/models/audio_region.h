/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <utility>

namespace dovren {

// A closed interval of time in seconds. Nothing forces validity; the operations
// that need a valid region check it with validate().
struct AudioRegion {
    double from_sec = 0.0;
    double to_sec = 0.0;

    double duration() const { return to_sec - from_sec; }
    bool encloses_time(double t) const { return from_sec <= t && t <= to_sec; }
    bool encloses_region(const AudioRegion& o) const {
        return o.from_sec >= from_sec && o.from_sec <= to_sec && o.to_sec >= from_sec &&
               o.to_sec <= to_sec;
    }
    // Strict: regions that only touch do not intersect.
    bool intersects(const AudioRegion& o) const {
        return o.from_sec < to_sec && from_sec < o.to_sec;
    }
    std::pair<double, double> offset_to(const AudioRegion& o) const {
        return {from_sec - o.from_sec, to_sec - o.to_sec};
    }
    AudioRegion plus_offset(double a, double b) const { return {from_sec + a, to_sec + b}; }
    AudioRegion minus_offset(double a, double b) const { return {from_sec - a, to_sec - b}; }
    AudioRegion shift_by(double d) const { return {from_sec + d, to_sec + d}; }

    // The parts of this region left and right of `o`; each part must have a strictly
    // positive length, so a zero-length remnant disappears.
    struct RegionSplit split_by(const AudioRegion& o) const;

    bool validate() const { return from_sec >= 0 && to_sec >= 0 && to_sec - from_sec >= 0; }

    friend bool operator==(const AudioRegion&, const AudioRegion&) = default;
};

struct RegionSplit {
    std::optional<AudioRegion> left;
    std::optional<AudioRegion> right;
};

}  // namespace dovren
