/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dovren.h"

struct TolvikAudioEngine;
struct TolvikSourceRegion;

namespace morvane::session {

// The loudness targets Level Clips offers, in LUFS, and the one it starts with.
inline constexpr double kLevelTargets[] = {-16.0, -19.0, -23.0};
inline constexpr double kDefaultLevelTarget = -19.0;
bool IsLevelTarget(double lufs);
// No clip's sample peak is raised above this, in dBFS.
inline constexpr double kLevelPeakCeiling = -1.0;
// A clip quieter than this (the loudness gate) is silence and keeps its gain.
inline constexpr double kLevelSilenceBelow = -70.0;

// What a clip's source region measured.
struct ClipLoudness {
    bool has_loudness = false;  // false: nothing rose above the gate
    double integrated_lufs = 0.0;
    double sample_peak = 0.0;  // magnitude, 1 at full scale
};

// The gain that levels one clip, in dB: the target less what its source region
// measured, lowered so that its sample peak stays at or under the ceiling
// (`held_back`) and brought into the clip-gain range. None for silence. The
// measurement is of the source, so the gain replaces the clip's own.
struct LevelGain {
    std::optional<double> gain_db;
    bool held_back = false;
};
LevelGain GainToLevel(const ClipLoudness& measured, double target_lufs);

// The clips Level Clips works on: the selected ones, or every clip when none is
// selected; never the take being recorded.
std::vector<std::uint64_t> ClipsToLevel(DovrenController& controller);

// How levelling ended.
struct Levelled {
    std::size_t changed = 0;    // clips whose gain changed
    std::size_t held_back = 0;  // clips kept under the target by their peaks
    std::size_t silent = 0;     // clips of silence, left alone
};
struct LevelCancelled {};
struct LevelFailed {
    std::string reason;
};
using LevelResult = std::variant<Levelled, LevelCancelled, LevelFailed>;

// Levels clips to a loudness target: measures the clips' source regions on
// threads of their own, then sets every gain in one undo step. Start, Cancel and
// Poll belong to the main thread (the model's); Progress may be read from any
// thread. The engine must outlive the leveller: going, it stops its measuring and
// waits for its thread.
class ClipLeveller {
public:
    ClipLeveller(DovrenController& controller, TolvikAudioEngine& engine);
    ~ClipLeveller();
    ClipLeveller(const ClipLeveller&) = delete;
    ClipLeveller& operator=(const ClipLeveller&) = delete;

    // Starts measuring `clip_ids` for `target_lufs`; answers why it cannot when it
    // cannot (one under way, no clips, a target not offered, a clip whose audio the
    // engine does not hold).
    std::optional<std::string> Start(const std::vector<std::uint64_t>& clip_ids,
                                     double target_lufs = kDefaultLevelTarget);
    // The measuring stops; Poll then answers LevelCancelled and no gain changes.
    void Cancel();
    bool Running() const { return job_ != nullptr; }
    // 0 to 1 while it runs (by seconds of audio measured), -1 otherwise.
    double Progress() const;

    // Once the measuring is done: sets the gains (one undo step) and answers how it
    // ended. Nothing while it measures or when nothing was started.
    std::optional<LevelResult> Poll();

private:
    struct Job;
    static void Measure(Job& job);
    static void MeasureClips(Job& job);
    LevelResult Apply(Job& job);

    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    std::unique_ptr<Job> job_;
};

}  // namespace morvane::session
