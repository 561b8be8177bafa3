// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/audio_region.h"

namespace dovren {

// Example: a 2–10 region split by 4–6 gives left 2–4 and right 6–10; split by 0–6 gives no left,
// since 0 − 2 is not positive.
RegionSplit AudioRegion::split_by(const AudioRegion& o) const {
    RegionSplit split;
    if (from_sec >= 0 && o.from_sec >= 0 && o.from_sec - from_sec > 0) {
        split.left = AudioRegion{from_sec, o.from_sec};
    }
    if (o.to_sec >= 0 && to_sec >= 0 && to_sec - o.to_sec > 0) {
        split.right = AudioRegion{o.to_sec, to_sec};
    }
    return split;
}

}  // namespace dovren
