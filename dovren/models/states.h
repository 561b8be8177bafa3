/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "models/audio_region.h"

// Tagged change records. An update applies a list of them and answers the list
// of values it replaced, with the same tags: the basis of undo.
namespace dovren {

namespace project_state {
struct MasterGain {
    double value;
    friend bool operator==(const MasterGain&, const MasterGain&) = default;
};
}  // namespace project_state
using ProjectState = std::variant<project_state::MasterGain>;

namespace track_state {
struct Name {
    std::string value;
    friend bool operator==(const Name&, const Name&) = default;
};
struct InputChannels {
    std::vector<std::uint16_t> value;
    friend bool operator==(const InputChannels&, const InputChannels&) = default;
};
}  // namespace track_state
using TrackState = std::variant<track_state::Name, track_state::InputChannels>;

namespace clip_state {
struct SourceRegion {
    AudioRegion value;
    friend bool operator==(const SourceRegion&, const SourceRegion&) = default;
};
struct TrackRegion {
    AudioRegion value;
    friend bool operator==(const TrackRegion&, const TrackRegion&) = default;
};
struct FadeInDuration {
    double value;
    friend bool operator==(const FadeInDuration&, const FadeInDuration&) = default;
};
struct FadeOutDuration {
    double value;
    friend bool operator==(const FadeOutDuration&, const FadeOutDuration&) = default;
};
struct GainDb {
    double value;
    friend bool operator==(const GainDb&, const GainDb&) = default;
};
}  // namespace clip_state
// Alternative index = tag value (SourceRegion 0 … GainDb 4).
using ClipState =
    std::variant<clip_state::SourceRegion, clip_state::TrackRegion, clip_state::FadeInDuration,
                 clip_state::FadeOutDuration, clip_state::GainDb>;

namespace chapter_state {
struct Title {
    std::string value;
    friend bool operator==(const Title&, const Title&) = default;
};
struct FromSec {
    double value;
    friend bool operator==(const FromSec&, const FromSec&) = default;
};
}  // namespace chapter_state
using ChapterState = std::variant<chapter_state::Title, chapter_state::FromSec>;

}  // namespace dovren
