#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine/audio_renderer_context.h"
#include "recording/encoding_worker.h"
#include "recording/recording_audio_decimator.h"

namespace tolvik {

struct ActiveRecording {
    std::string path;
    std::size_t length = 0;  // frames recorded so far
    RecordingAudioDecimator decimator;
    std::uint32_t sample_rate = 0;
    std::uint16_t channel_count = 0;
};

// Control side of recording for one device context: takes the frames the audio
// thread captured off the recording queue, feeds the live summary and hands the
// samples to this context's encoding worker.
class RecordingController {
public:
    RecordingController(Collector& collector, std::uint32_t sample_rate, std::uint16_t input_channel_count,
                        Channel<DecodingRequest>::Sender decoding_requests);

    // Empty when the device has no input.
    const Shared<RecordingQueue>& queue() const noexcept { return queue_; }
    std::uint16_t recording_channel_count() const noexcept { return channel_count_; }
    const ActiveRecording* active() const noexcept { return active_ ? &*active_ : nullptr; }

    void start(const std::string& path);
    // Moves at most sample_rate / 5 frames.
    void update();
    // Moves every frame still queued into the recording (its length and its file),
    // then finishes the file; a buffer for the recording is created and loaded
    // from the finished file. Nothing when no recording is active.
    Shared<ChunkedLpcmBuffer> stop();

private:
    // Returns false when the queue was empty.
    bool move_frames();

    Collector& collector_;
    Shared<RecordingQueue> queue_;
    std::vector<AudioFrame> scratch_;
    EncodingWorker encoder_;
    std::optional<ActiveRecording> active_;
    std::uint32_t sample_rate_;
    std::uint16_t channel_count_;
};

}  // namespace tolvik
