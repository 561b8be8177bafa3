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
using ExportEvent = std::variant<ExportStarted, ExportStartFailed, ExportProgress, ExportCompleted,
                                 ExportCancelled>;

// The "Tolvik Audio Export Worker Thread": renders the project offline with its
// own renderer, 32 frames at a time, into a WAV or MP3 file, looking at its
// commands between blocks. Ends when the command sender is dropped; the
// destructor waits for it (at most one block).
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
