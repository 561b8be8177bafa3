/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_target.h"
#include "offline_effects.h"

struct DovrenController;
struct TolvikAudioEngine;
struct TolvikAudioEngineUpdate;

namespace morvane::session {

// What an export writes, as the export window or the command line chose it.
struct ExportChoices {
    std::string path;
    bool is_mp3 = true;
    int sample_rate = 44100;
    int channel_count = 1;
    // Integrated loudness to normalise to in LUFS; 0 leaves the mix as it is.
    int loudness_target = 0;
    bool json_chapters = false;
    // Never written over, as no audio the project plays is.
    ProjectFiles project_files;
};

// Why the files `choices` would write must not be written: one of them is audio
// the project plays or one of its own files. Nothing when they are free.
std::optional<std::string> RefuseExport(DovrenController& controller, const ExportChoices& choices);

// The loudness targets offered, in LUFS (0: off).
inline constexpr int kLoudnessTargets[] = {0, -16, -19, -23};
bool IsLoudnessTarget(int lufs);

// How an export ended. A normalised export carries the loudness of the mix before
// and of the file written (a silent mix measures minus infinity and is written
// unchanged).
struct ExportResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Written;
    std::string path;
    std::string error;  // why it failed
    std::optional<double> measured_lufs, measured_dbtp;
    std::optional<double> written_lufs, written_dbtp;
};

// The sentence that tells the user an export was written: with the file's
// loudness and the mix's before when it was normalised, or why it could not be.
struct ExportSummary {
    std::string message;
    bool normalised_failed = false;  // a silent mix: a warning rather than news
};
ExportSummary SummariseWritten(const ExportResult& result);

// Renders the project to a file on the engine's export thread: the chapters, the
// effects (as copies) and the choices; its progress and its end come with the
// engine's updates. One export at a time.
class Exporter {
public:
    Exporter(DovrenController& controller, TolvikAudioEngine& engine, OfflineEffects& effects)
        : controller_(controller), engine_(engine), effects_(effects) {}

    // Starts an export; answers why it cannot when it cannot (one under way, a
    // target not offered, a file it must not write over).
    std::optional<std::string> Start(const ExportChoices& choices);
    // The export under way stops; its partly written file is removed. The end
    // comes as for any export, cancelled.
    void Cancel();
    bool Running() const { return running_; }
    // 0 to 1 while one runs, -1 otherwise.
    double Progress() const { return progress_; }

    // Takes the engine's export updates (others are not its business): answers
    // true when `update` was one, and `finished` holds how an export ended.
    bool Handle(const TolvikAudioEngineUpdate& update, std::optional<ExportResult>& finished);

private:
    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    OfflineEffects& effects_;
    bool running_ = false;
    double progress_ = -1.0;
    ExportResult result_;
    EffectCopies copies_;  // the export's effects, while it runs
};

}  // namespace morvane::session
