/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string>

struct DovrenController;

namespace morvane::session {

// A file chosen to replace a missing source that some other track already plays:
// used, it would give the missing source's track that track's voice.
struct SharedSource {
    std::string playing_track;  // the name of a track that plays the file now
    std::string missing_track;  // the name of the track whose source is missing
};

// Whether `file` (by any name) already plays on a track that plays none of the
// missing `source`. Nothing when it is free, or plays only on the same tracks.
std::optional<SharedSource> TrackAlreadyPlaying(DovrenController& controller,
                                                const std::string& source, const std::string& file);

}  // namespace morvane::session
