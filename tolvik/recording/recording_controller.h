#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio_renderer_context.h"

namespace tolvik {

// Control side of the recorded-frames queue. Writing the frames to a file and the
// live summary come with the recording feature; until then frames are taken off
// the queue so that it never stalls the audio thread.
class RecordingController {
public:
    RecordingController(Collector& collector, std::uint32_t sample_rate, std::uint16_t input_channel_count);

    // Empty when the device has no input.
    const Shared<RecordingQueue>& queue() const noexcept { return queue_; }
    std::uint16_t recording_channel_count() const noexcept { return channel_count_; }
    void update();

private:
    Shared<RecordingQueue> queue_;
    std::vector<AudioFrame> scratch_;
    std::uint16_t channel_count_;
};

}  // namespace tolvik
