/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"

namespace tolvik {

// One clip as the caller describes it (seconds).
struct SequenceClip {
    Shared<ChunkedLpcmBuffer> buffer;
    double buffer_position = 0.0;
    double start = 0.0;
    double end = 0.0;
    double fade_in = 0.0;
    double fade_out = 0.0;
    double gain = 1.0;  // a factor, not decibels
};

class TrackSequence {
public:
    void add_clip(SequenceClip clip) { clips_.push_back(std::move(clip)); }
    const std::vector<SequenceClip>& clips() const noexcept { return clips_; }
    std::vector<SequenceClip>& clips_mut() noexcept { return clips_; }

private:
    std::vector<SequenceClip> clips_;
};

// What every track plays, as the control side hands it over in one piece.
class ProjectSequence {
public:
    explicit ProjectSequence(std::size_t track_count) : tracks_(track_count) {}

    std::size_t track_count() const noexcept { return tracks_.size(); }
    TrackSequence& get_track_mut(std::size_t index) { return tracks_.at(index); }
    std::vector<TrackSequence>& tracks_mut() noexcept { return tracks_; }

private:
    std::vector<TrackSequence> tracks_;
};

}  // namespace tolvik
