/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "import/decoding_worker.h"
#include "morvane/channel.h"
#include "morvane/named_thread.h"
#include "recording/recording_queue.h"

namespace tolvik {

// One file of a recording: the device inputs (0-based) it holds, one (mono) or
// two. An input the device does not have is written as silence.
struct TakeFile {
    std::string path;
    std::vector<std::uint16_t> inputs;
};

// Begins a recording: every frame captured from queue position `first_frame` on,
// written to each of `files`, so that all of them start and end at the same frame.
struct StartEncoding {
    std::uint32_t sample_rate = 0;
    std::vector<TakeFile> files;
    std::uint64_t first_frame = 0;
    std::uint64_t take = 0;  // tells this recording's frames from an earlier one's
};
// Ends the recording at queue position `end_frame` and finishes its files; then,
// for each buffer given (in the order of the files), asks the decoding worker to
// load the finished file into it, so that the load never reads a file still being
// written.
struct FinishEncoding {
    std::uint64_t end_frame = 0;
    std::vector<Shared<ChunkedLpcmBuffer>> load_after;
};
using EncoderCommand = std::variant<StartEncoding, FinishEncoding>;

// What the worker took off the queue for a recording, for the live waveforms and
// lengths: `frames` frames of `width` interleaved device inputs, then
// `silent_frames` of silence standing for frames that were lost.
struct RecordedFrames {
    std::uint64_t take = 0;
    std::vector<float> samples;
    std::uint16_t width = 0;
    std::size_t silent_frames = 0;
    std::size_t frames() const noexcept { return width == 0 ? 0 : samples.size() / width; }
};

// The "Tolvik Audio File Encoding Worker Thread" of one device context. It takes the
// captured frames off the recording queue itself, every few milliseconds while a
// recording runs, so no file depends on the control thread keeping up. Writes
// each file of a recording as a 16-bit WAV whose header is kept current at least
// every half second (a crash loses at most that much), and hands what it wrote to
// the control side as RecordedFrames. Ends (finishing an open file) when the command sender is
// dropped; the destructor waits for it.
class EncodingWorker {
public:
    // `before_taking_frames` runs on the worker each time it is about to take frames
    // off the queue; tests use it to hold the worker up as a stalled disk would.
    EncodingWorker(Shared<RecordingQueue> queue, morvane::Sender<DecodingRequest> decoding_requests,
                   std::function<void()> before_taking_frames = {});
    ~EncodingWorker();

    bool send(EncoderCommand command) const { return commands_->send(std::move(command)); }
    std::optional<RecordedFrames> try_receive() const { return recorded_.try_receive(); }

private:
    std::optional<morvane::Sender<EncoderCommand>> commands_;
    morvane::Receiver<RecordedFrames> recorded_;
    morvane::NamedThread thread_;
};

}  // namespace tolvik
