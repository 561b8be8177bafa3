/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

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

// Calls visit(index, track_id, inputs) for every armed track from the top, with the
// device inputs (one or two) it records.
template <class Visit>
void ForEachArmedTrack(DovrenController& controller, Visit&& visit) {
    const std::uint64_t tracks = dovren_controller_get_number_of_tracks(&controller);
    for (std::uint64_t t = 0; t < tracks; ++t) {
        const std::uint64_t track = dovren_controller_get_track_id_at_index(&controller, t);
        if (!dovren_track_is_armed_for_recording(&controller, track))
            continue;
        std::uint16_t inputs[2] = {0, 0};
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(
            dovren_track_get_input_channels(&controller, track, inputs), 2));
        visit(t, track, std::span<const std::uint16_t>(inputs, count));
    }
}

}  // namespace morvane::session
