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

namespace tolvik {

struct ActiveRecording {
    std::uint64_t take = 0;
    std::string path;
    std::uint64_t first_frame = 0;  // queue position where the take begins
    std::size_t length = 0;         // frames the worker has written so far
    RecordingAudioDecimator decimator;
    std::uint32_t sample_rate = 0;
    std::uint16_t channel_count = 0;
};

// Frames of a take that were lost and written as silence.
struct LostFrames {
    std::string path;
    std::size_t frames = 0;
};

// Control side of recording for one device context. The encoding worker takes the
// captured frames off the recording queue and writes them; this side only starts
// and ends takes and follows what the worker wrote, for the live summary.
class RecordingController {
public:
    RecordingController(Collector& collector, std::uint32_t sample_rate,
                        std::uint16_t input_channel_count,
                        morvane::Sender<DecodingRequest> decoding_requests,
                        std::function<void()> before_taking_frames = {});

    // Empty when the device has no input.
    const Shared<RecordingQueue>& queue() const noexcept { return queue_; }
    const ActiveRecording* active() const noexcept { return active_ ? &*active_ : nullptr; }

    // Queue position of the next frame the audio thread captures. Read before the
    // renderer starts capturing for a take and after it stopped, it bounds the take.
    std::uint64_t captured() const noexcept { return queue_ ? queue_->offered() : 0; }

    void start(const std::string& path, std::uint64_t first_frame);
    // Follows what the worker wrote; returns the frames it had to write as silence.
    std::vector<LostFrames> update();
    // Ends the take at `end_frame` (its length is exact, whatever the worker has
    // written yet); a buffer for it is created and loaded once the file is finished.
    // Nothing when no recording is active.
    Shared<ChunkedLpcmBuffer> stop(std::uint64_t end_frame);

private:
    Collector& collector_;
    Shared<RecordingQueue> queue_;
    EncodingWorker encoder_;
    std::optional<ActiveRecording> active_;
    std::uint64_t takes_ = 0;
    std::uint32_t sample_rate_;
    std::uint16_t channel_count_;
};

}  // namespace tolvik
