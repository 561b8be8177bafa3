// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_controller.h"

#include <array>

namespace tolvik {

namespace {

Shared<RecordingQueue> make_queue(Collector& collector, std::uint32_t sample_rate,
                                  std::uint16_t input_channel_count) {
    // Two seconds: what the worker may fall behind (a stalled disk) before frames are lost.
    if (input_channel_count == 0)
        return {};
    return make_shared_object<RecordingQueue>(collector, 2 * static_cast<std::size_t>(sample_rate));
}

}  // namespace

RecordingController::RecordingController(Collector& collector, std::uint32_t sample_rate,
                                         std::uint16_t input_channel_count,
                                         morvane::Sender<DecodingRequest> decoding_requests,
                                         std::function<void()> before_taking_frames)
    : collector_(collector),
      queue_(make_queue(collector, sample_rate, input_channel_count)),
      encoder_(queue_, std::move(decoding_requests), std::move(before_taking_frames)),
      sample_rate_(sample_rate),
      channel_count_(input_channel_count == 1 ? 1 : 2) {}

void RecordingController::start(const std::string& path, std::uint64_t first_frame) {
    const std::uint64_t take = ++takes_;
    encoder_.send(StartEncoding{channel_count_, sample_rate_, path, first_frame, take});
    active_.emplace(ActiveRecording{take, path, first_frame, 0,
                                    RecordingAudioDecimator(sample_rate_), sample_rate_,
                                    channel_count_});
}

std::vector<LostFrames> RecordingController::update() {
    static constexpr std::array<AudioFrame, 1024> kSilence{};
    std::vector<LostFrames> lost;
    while (std::optional<RecordedFrames> recorded = encoder_.try_receive()) {
        if (recorded->silent_frames > 0)
            lost.push_back(LostFrames{recorded->path, recorded->silent_frames});
        // Frames of a take that already ended only matter for the report above.
        if (!active_ || active_->take != recorded->take)
            continue;
        active_->decimator.process(recorded->frames);
        for (std::size_t left = recorded->silent_frames; left > 0;) {
            const std::size_t n = std::min(left, kSilence.size());
            active_->decimator.process(std::span<const AudioFrame>(kSilence.data(), n));
            left -= n;
        }
        active_->length += recorded->frames.size() + recorded->silent_frames;
    }
    return lost;
}

Shared<ChunkedLpcmBuffer> RecordingController::stop(std::uint64_t end_frame) {
    if (!active_)
        return {};
    const ActiveRecording recording = std::move(*active_);
    active_.reset();
    const std::size_t length =
        static_cast<std::size_t>(end_frame - std::min(end_frame, recording.first_frame));
    Shared<ChunkedLpcmBuffer> buffer = ChunkedLpcmBuffer::new_from_recording(
        collector_,
        FinishedRecording{recording.path, length, recording.sample_rate, recording.channel_count});
    encoder_.send(FinishEncoding{end_frame, buffer});
    return buffer;
}

}  // namespace tolvik
