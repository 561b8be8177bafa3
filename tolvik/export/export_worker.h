/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/audio_renderer.h"
#include "export/chapter_sequence.h"
#include "morvane/channel.h"
#include "morvane/named_thread.h"

namespace tolvik {

struct StartExport {
    bool is_mp3 = false;
    std::uint16_t channel_count = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t block_size = 0;
    std::string path;
    std::optional<ChapterSequence> chapters;  // finalized
    std::unique_ptr<AudioRenderer> renderer;
    // With a loudness target the project is rendered twice: first by
    // `measuring_renderer` (set up as `renderer`) only to be measured, then by
    // `renderer` into the file with the gain that reaches the target.
    std::optional<double> loudness_target_lufs;
    std::unique_ptr<AudioRenderer> measuring_renderer;
    bool write_json_chapters = false;
};
// What an export does beyond writing the mix.
struct ExportOptions {
    std::optional<double> loudness_target_lufs;
    bool write_json_chapters = false;
};

struct CancelExport {};
using ExportCommand = std::variant<StartExport, CancelExport>;

struct ExportStarted {};
struct ExportStartFailed {
    std::string error;
};
struct ExportProgress {
    double length = 0.0;
    double position = 0.0;
};
struct ExportCompleted {
    std::string path;
    std::string error;  // empty on success
};
struct ExportCancelled {};
// Sent just before ExportCompleted when the export had a loudness target: the
// mix as rendered and the audio as written (minus infinity for silence).
struct ExportLoudness {
    double measured_lufs = 0.0;
    double measured_dbtp = 0.0;
    double written_lufs = 0.0;
    double written_dbtp = 0.0;
};
using ExportEvent = std::variant<ExportStarted, ExportStartFailed, ExportProgress, ExportCompleted,
                                 ExportCancelled, ExportLoudness>;

// The highest true peak a normalised export may reach.
inline constexpr double kTruePeakCeilingDbtp = -1.0;

// The "Tolvik Audio Export Worker Thread": renders the project offline with its
// own renderer, 32 frames at a time, into a WAV or MP3 file, looking at its
// commands between blocks. A loudness target adds a first pass that renders and
// measures without encoding; progress then runs over both passes. Ends when the command sender is
// dropped; the destructor waits for it (at most one block).
class ExportWorker {
public:
    explicit ExportWorker(morvane::Sender<ExportEvent> events);
    ~ExportWorker();

    bool send(ExportCommand command) const { return commands_->send(std::move(command)); }

private:
    std::optional<morvane::Sender<ExportCommand>> commands_;
    morvane::NamedThread thread_;
};

}  // namespace tolvik
