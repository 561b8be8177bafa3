#include "recording/recording_controller.h"

namespace tolvik {

RecordingController::RecordingController(Collector& collector, std::uint32_t sample_rate,
                                         std::uint16_t input_channel_count,
                                         Channel<DecodingRequest>::Sender decoding_requests)
    : collector_(collector),
      scratch_(sample_rate / 5),
      encoder_(std::move(decoding_requests)),
      sample_rate_(sample_rate),
      channel_count_(input_channel_count == 1 ? 1 : 2) {
    if (input_channel_count > 0) {
        queue_ = make_shared_object<RecordingQueue>(collector, 2 * static_cast<std::size_t>(sample_rate));
    }
}

void RecordingController::start(const std::string& path) {
    encoder_.send(StartEncoding{channel_count_, sample_rate_, path});
    active_.emplace(ActiveRecording{path, 0, RecordingAudioDecimator(sample_rate_), sample_rate_, channel_count_});
}

bool RecordingController::move_frames() {
    if (!queue_ || scratch_.empty()) return false;
    std::size_t count = 0;
    while (count < scratch_.size() && queue_->pop(scratch_[count])) ++count;
    if (count == 0) return false;
    const std::span<const AudioFrame> frames(scratch_.data(), count);
    if (active_) {
        active_->decimator.process(frames);
        active_->length += count;
    }
    std::vector<float> samples;
    samples.reserve(count * channel_count_);
    for (const AudioFrame& frame : frames) {
        samples.push_back(frame.l);
        if (channel_count_ == 2) samples.push_back(frame.r);
    }
    encoder_.send(AppendSamples{std::move(samples)});
    return true;
}

void RecordingController::update() { move_frames(); }

Shared<ChunkedLpcmBuffer> RecordingController::stop() {
    if (!active_) return {};
    // The frames captured since the last update belong to this take: they go into
    // the file before it is finished, not after.
    while (move_frames()) {
    }
    const ActiveRecording recording = std::move(*active_);
    active_.reset();
    Shared<ChunkedLpcmBuffer> buffer = ChunkedLpcmBuffer::new_from_recording(
        collector_, FinishedRecording{recording.path, recording.length, recording.sample_rate, recording.channel_count});
    encoder_.send(FinishEncoding{buffer});
    return buffer;
}

}  // namespace tolvik
