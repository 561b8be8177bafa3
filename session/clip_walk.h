/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>

#include "dovren.h"

namespace morvane::session {

// Calls visit(track_id, clip_id) for every clip, track by track from the top.
template <class Visit>
void ForEachClip(DovrenController& controller, Visit&& visit) {
    const std::uint64_t tracks = dovren_controller_get_number_of_tracks(&controller);
    for (std::uint64_t t = 0; t < tracks; ++t) {
        const std::uint64_t track = dovren_controller_get_track_id_at_index(&controller, t);
        const std::uint64_t clips = dovren_controller_get_number_of_clips(&controller, track);
        for (std::uint64_t c = 0; c < clips; ++c)
            visit(track, dovren_controller_get_clip_id_at_index(&controller, track, c));
    }
}

}  // namespace morvane::session
