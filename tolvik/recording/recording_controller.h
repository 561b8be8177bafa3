/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "recording/encoding_worker.h"
#include "recording/recording_audio_decimator.h"
#include "recording/recording_queue.h"
#include "signals/input.h"

namespace tolvik {

// The device inputs a recording can take from; the rest read as silence.
inline constexpr std::uint16_t kMostRecordedInputs = Input::kMostMeteredInputs;

// One file of the recording in progress.
struct ActiveFile {
    std::string path;
    std::vector<std::uint16_t> inputs;
    RecordingAudioDecimator decimator;
};

struct ActiveRecording {
    std::uint64_t take = 0;
    std::uint64_t first_frame = 0;  // queue position where the recording begins
    std::size_t length = 0;         // frames the worker has written so far
    std::vector<ActiveFile> files;
    std::uint32_t sample_rate = 0;
    // The file recording into `path`; null when none does.
    const ActiveFile* find(const std::string& path) const noexcept {
        for (const ActiveFile& file : files) {
            if (file.path == path)
                return &file;
        }
        return nullptr;
    }
};

// Frames of a file that were lost and written as silence.
struct LostFrames {
    std::string path;
    std::size_t frames = 0;
};

// Control side of recording for one device context. The encoding worker takes the
// captured frames off the recording queue and writes them; this side only starts
// and ends recordings and follows what the worker wrote, for the live summaries.
class RecordingController {
public:
    // The queue carries every one of `input_channel_count` device inputs, up to
    // kMostRecordedInputs.
    RecordingController(Collector& collector, std::uint32_t sample_rate,
                        std::uint16_t input_channel_count,
                        morvane::Sender<DecodingRequest> decoding_requests,
                        std::function<void()> before_taking_frames = {});

    // Empty when the device has no input.
    const Shared<RecordingQueue>& queue() const noexcept { return queue_; }
    const ActiveRecording* active() const noexcept { return active_ ? &*active_ : nullptr; }

    // Queue position of the next frame the audio thread captures. Read before the
    // renderer starts capturing for a recording and after it stopped, it bounds it.
    std::uint64_t captured() const noexcept { return queue_ ? queue_->offered() : 0; }

    // One file for each of `files`, all from the same frame on.
    void start(std::vector<TakeFile> files, std::uint64_t first_frame);
    // Follows what the worker wrote; returns the frames it had to write as silence,
    // once for each file.
    std::vector<LostFrames> update();
    // Ends the recording at `end_frame` (its length is exact, whatever the worker has
    // written yet); a buffer for each file, in the order they were started, is
    // created and loaded once the file is finished. Empty when no recording is active.
    std::vector<Shared<ChunkedLpcmBuffer>> stop(std::uint64_t end_frame);

private:
    Collector& collector_;
    Shared<RecordingQueue> queue_;
    EncodingWorker encoder_;
    std::optional<ActiveRecording> active_;
    std::uint64_t takes_ = 0;
    // The last recording that ended: frames it lost may still be reported.
    std::uint64_t ended_take_ = 0;
    std::vector<std::string> ended_paths_;
    std::uint32_t sample_rate_;
};

}  // namespace tolvik
