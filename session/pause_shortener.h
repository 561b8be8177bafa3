/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dovren.h"
#include "offline_effects.h"

struct TolvikAudioEngine;

namespace morvane::session {

// What Shorten Pauses looks for, and the ranges it offers.
struct PauseSettings {
    double threshold_db = -50.0;  // the mix stays under this, in dBFS
    double min_seconds = 1.0;     // for longer than this
    double target_seconds = 0.5;  // and is left this long
};
inline constexpr double kPauseThresholdRange[] = {-70.0, -20.0};
inline constexpr double kPauseMinRange[] = {0.3, 10.0};
// The target runs from 0 to the minimum.
// Settings brought into their ranges (the target at most the minimum); NaN
// becomes the default.
PauseSettings Clamped(PauseSettings settings);

// The mix is judged in windows this long; pauses begin and end on them.
inline constexpr double kPauseWindowSeconds = 0.01;
// Each edge a cut makes fades over this long, so that no cut clicks.
inline constexpr double kPauseCutFadeSeconds = 0.01;

struct TimeSpan {
    double from = 0.0;
    double to = 0.0;
};

// What the settings would do: the quiet stretches found and the middle of each
// that goes, leaving the target split evenly before and after.
struct PausePlan {
    std::vector<TimeSpan> pauses;
    std::vector<TimeSpan> cuts;
    double removed_seconds = 0.0;
};

// The pauses in the power of a mix: `power[k]` is the mean square of window k,
// which begins at start + k * kPauseWindowSeconds. A pause is a run of windows
// all under the threshold for longer than the minimum; a run at either end
// counts only with `ends_count` (a time region chosen inside a pause), as the
// silence before a show begins or after it ends is no pause between words.
PausePlan PlanPauses(std::span<const double> power, double start, const PauseSettings& settings,
                     bool ends_count);

// Shorten Pauses: measures the mix of every track that is not muted in windows,
// as a listener hears it (each track after its effects and gain, from copies of
// the effects as an export makes them), on a thread of its own, and then cuts the
// long pauses out of every track at once (one undo step), so voices recorded side
// by side stay in step. A pause that only a hum filter or a noise reduction makes
// quiet is a pause. The measuring does not depend on the settings, so a dialog
// may plan again for each change without measuring again. Main thread only, but
// for Progress. The engine and the effects must outlive it.
class PauseShortener {
public:
    PauseShortener(DovrenController& controller, TolvikAudioEngine& engine,
                   OfflineEffects& effects);
    ~PauseShortener();
    PauseShortener(const PauseShortener&) = delete;
    PauseShortener& operator=(const PauseShortener&) = delete;

    // Starts measuring [from, to) of the project, or from the first clip to the
    // end of the last when `to` is not after `from`; a measurement under way is
    // dropped. Answers why it cannot (recording, no audible clip there, audio the
    // engine does not hold).
    std::optional<std::string> Measure(double from = 0.0, double to = -1.0);
    void Cancel();
    bool Measuring() const { return job_ != nullptr && !measured_; }
    // 0 to 1 while measuring, -1 otherwise; any thread.
    double Progress() const;
    // True once: the call that finds the measuring done. A measuring that ended
    // without a result (cancelled, or audio still being read) answers false and is
    // over; Failure then says why, when it was not cancelled.
    bool Poll();
    const std::string& Failure() const { return failure_; }
    // Whether a measurement is done and the clips it heard are as they were: none
    // moved, trimmed, given another gain, muted or added.
    bool Ready() const;
    // What the settings would do; nothing unless Ready.
    std::optional<PausePlan> Plan(const PauseSettings& settings) const;
    // Cuts what Plan answers, all tracks in one undo step. Answers the plan carried
    // out, or why nothing changed.
    struct Applied {
        std::optional<PausePlan> plan;
        std::string refused;
    };
    Applied Apply(const PauseSettings& settings);

private:
    struct Job;
    static void Run(Job& job);

    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    OfflineEffects& effects_;
    std::unique_ptr<Job> job_;
    bool measured_ = false;
    std::string failure_;
};

}  // namespace morvane::session
