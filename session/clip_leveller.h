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
// Far quieter than speech, and left alone: a take below this loudness in LUFS,
// or this many LU below the median of the other takes levelled with it (the hum
// and hiss of a microphone while somebody else talks, room tone). Raised to the
// target, such noise would be heard under every voice.
inline constexpr double kLevelSpeechFloor = -45.0;
inline constexpr double kLevelBelowOthersLu = 20.0;

// What a take's audio measured: the clips of one track that play one file, as
// one programme.
struct ClipLoudness {
    bool has_loudness = false;  // false: nothing rose above the gate
    double integrated_lufs = 0.0;
    double sample_peak = 0.0;  // magnitude, 1 at full scale
};

// The gain that levels one take, in dB: the target less what its source regions
// measured, lowered so that its sample peak stays at or under the ceiling
// (`held_back_db` says by how much) and brought into the clip-gain range. None
// for silence. The measurement is of the source, so the gain replaces the clips'
// own.
struct LevelGain {
    std::optional<double> gain_db;
    bool held_back = false;
    double held_back_db = 0.0;
};
LevelGain GainToLevel(const ClipLoudness& measured, double target_lufs);

// Why a take is not levelled at all.
enum class LeftAlone { No, Silent, TooQuiet, QuieterThanOthers };
// `others`: the loudness of the other takes levelled with it (none: no such rule).
LeftAlone WhyLeftAlone(const ClipLoudness& measured, std::optional<double> median_of_others);
// The median of `values` (none for none).
std::optional<double> Median(std::vector<double> values);

// The clips Level Clips works on: the selected ones, or every clip when none is
// selected; never the take being recorded.
std::vector<std::uint64_t> ClipsToLevel(DovrenController& controller);

// What came of one take: the clips of one track that play one file, measured as
// one and given one gain.
struct TakeLevel {
    std::string track_name;
    std::string source;          // the file's path
    bool named_by_file = false;  // its track has other takes: the file tells them apart
    std::size_t clips = 0;
    LeftAlone left_alone = LeftAlone::No;
    double lufs = 0.0;             // what it measured
    double below_others_lu = 0.0;  // QuieterThanOthers: how far under their median
    double gain_db = 0.0;
    double held_back_db = 0.0;  // > 0: its peaks kept it under the target
};

// How levelling ended.
struct Levelled {
    std::size_t changed = 0;     // clips whose gain changed
    std::size_t held_back = 0;   // clips kept under the target by their peaks
    std::size_t silent = 0;      // clips of silence, left alone
    std::size_t left_alone = 0;  // clips far quieter than speech, left alone
    std::vector<TakeLevel> takes;
};
// The footer's sentence: how many clips reached the target, which takes their
// peaks held back and by how much, and which were left alone and why.
std::string SummariseLevelled(const Levelled& levelled, double target_lufs);
struct LevelCancelled {};
struct LevelFailed {
    std::string reason;
};
using LevelResult = std::variant<Levelled, LevelCancelled, LevelFailed>;

// Levels clips to a loudness target: measures the clips' source regions on
// threads of their own, then sets every gain in one undo step. The clips of one
// track that play one file (the pieces of a take cut by Shorten Pauses, say) are
// measured together and get one gain: levelled one by one, a piece holding only
// the hum under the other speaker would be raised to the target. Start, Cancel and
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
    static void MeasureTakes(Job& job);
    LevelResult Apply(Job& job);

    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    std::unique_ptr<Job> job_;
};

}  // namespace morvane::session
