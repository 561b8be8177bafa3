/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "models/audio_region.h"
#include "models/ids.h"

namespace dovren {

// Fade given to new clips and to the edges that a cut creates.
inline constexpr double default_fade_duration = 0.003;

// The range of a clip's gain in decibels; 0 leaves the clip as recorded.
inline constexpr double kMinClipGainDb = -60.0;
inline constexpr double kMaxClipGainDb = 24.0;

// A gain brought into the range a clip can have. NaN has no nearest end and is
// left to the caller (project files cannot hold it, the C interface refuses it).
inline double clamp_clip_gain_db(double gain_db) {
    return std::clamp(gain_db, kMinClipGainDb, kMaxClipGainDb);
}

// What went missing while a take was recorded: the audio device missed its
// deadline `count` times, and about `lost_seconds` of input never arrived.
struct Dropouts {
    std::uint32_t count = 0;
    double lost_seconds = 0.0;
    friend bool operator==(const Dropouts&, const Dropouts&) = default;
};

// One stretch of a source audio file placed on a track. Every edit keeps
// source_region and track_region the same length.
class Clip {
public:
    Clip(ClipId id, TrackId track_id, std::string source_audio_id, double source_audio_duration,
         AudioRegion source_region, AudioRegion track_region, double fade_in_duration,
         double fade_out_duration)
        : id_(id),
          track_id_(track_id),
          source_audio_id_(std::make_shared<const std::string>(std::move(source_audio_id))),
          source_audio_duration_(source_audio_duration),
          source_region_(source_region),
          track_region_(track_region),
          fade_in_duration_(fade_in_duration),
          fade_out_duration_(fade_out_duration) {}

    ClipId id() const { return id_; }
    // Copies of clips (the clipboard) carry a placeholder id until pasted.
    void set_id(ClipId id) { id_ = id; }

    TrackId track_id() const { return track_id_; }
    void set_track_id(TrackId track_id) { track_id_ = track_id; }

    std::string_view source_audio_id() const { return *source_audio_id_; }

    double source_audio_duration() const { return source_audio_duration_; }
    void set_source_audio_duration(double d) { source_audio_duration_ = d; }

    const AudioRegion& source_region() const { return source_region_; }
    void set_source_region(AudioRegion r) { source_region_ = r; }

    const AudioRegion& track_region() const { return track_region_; }
    void set_track_region(AudioRegion r) { track_region_ = r; }

    double fade_in_duration() const { return fade_in_duration_; }
    void set_fade_in_duration(double d) { fade_in_duration_ = d; }

    double fade_out_duration() const { return fade_out_duration_; }
    void set_fade_out_duration(double d) { fade_out_duration_ = d; }

    // Stored as given: the edits and the file reader bring it into range first.
    double gain_db() const { return gain_db_; }
    void set_gain_db(double gain_db) { gain_db_ = gain_db; }

    // A take's dropouts stay with its clips (their pieces too), to be seen later.
    const Dropouts& dropouts() const { return dropouts_; }
    void set_dropouts(Dropouts dropouts) { dropouts_ = dropouts; }

    bool is_selected() const { return is_selected_; }
    void set_is_selected(bool selected) { is_selected_ = selected; }

    bool is_recording() const { return is_recording_; }
    void set_is_recording(bool recording) { is_recording_ = recording; }

    void reset_status() {
        is_selected_ = false;
        is_recording_ = false;
    }

    friend bool operator==(const Clip& a, const Clip& b) {
        return a.id_ == b.id_ && a.track_id_ == b.track_id_ &&
               *a.source_audio_id_ == *b.source_audio_id_ &&
               a.source_audio_duration_ == b.source_audio_duration_ &&
               a.source_region_ == b.source_region_ && a.track_region_ == b.track_region_ &&
               a.fade_in_duration_ == b.fade_in_duration_ &&
               a.fade_out_duration_ == b.fade_out_duration_ && a.gain_db_ == b.gain_db_ &&
               a.dropouts_ == b.dropouts_ && a.is_selected_ == b.is_selected_ &&
               a.is_recording_ == b.is_recording_;
    }

private:
    ClipId id_;
    TrackId track_id_;
    // Shared by the copies of a clip: a project holds thousands of clips of a few
    // sources, and whole copies of it (autosave snapshots, undo steps) need not copy
    // each path. Never changed once made.
    std::shared_ptr<const std::string> source_audio_id_;
    double source_audio_duration_;
    AudioRegion source_region_;
    AudioRegion track_region_;
    double fade_in_duration_;
    double fade_out_duration_;
    double gain_db_ = 0.0;
    Dropouts dropouts_;
    bool is_selected_ = false;
    bool is_recording_ = false;
};

}  // namespace dovren
