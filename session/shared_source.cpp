// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_source.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "c_text.h"
#include "clip_walk.h"
#include "export_target.h"

namespace morvane::session {

// Walks every clip once, sorting its track by what the clip plays, then looks for a track outside
// the missing source's.
std::optional<SharedSource> TrackAlreadyPlaying(DovrenController& controller,
                                                const std::string& source,
                                                const std::string& file) {
    // A track is listed once per matching clip, so either list can hold it several times.
    std::vector<std::uint64_t> missing_on;
    std::vector<std::uint64_t> playing_on;
    ForEachClip(controller, [&](std::uint64_t track, std::uint64_t clip) {
        const std::string played =
            TakeModelString(dovren_clip_get_source_audio_id(&controller, clip));
        // The `else` keeps one clip out of both lists; a track can still be in both through
        // different clips.
        if (played == source)
            missing_on.push_back(track);
        else if (SameFile(played, file))
            playing_on.push_back(track);
    });
    if (missing_on.empty())
        return std::nullopt;
    for (const std::uint64_t track : playing_on) {
        if (std::find(missing_on.begin(), missing_on.end(), track) != missing_on.end())
            continue;
        // Names the first such track, paired with the first track found playing the missing
        // source.
        return SharedSource{
            TakeModelString(dovren_track_copy_name(&controller, track)),
            TakeModelString(dovren_track_copy_name(&controller, missing_on.front()))};
    }
    return std::nullopt;
}

}  // namespace morvane::session
