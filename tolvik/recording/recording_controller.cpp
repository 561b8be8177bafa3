#include "recording/recording_controller.h"

namespace tolvik {

RecordingController::RecordingController(Collector& collector, std::uint32_t sample_rate,
                                         std::uint16_t input_channel_count)
    : scratch_(sample_rate / 5), channel_count_(input_channel_count == 1 ? 1 : 2) {
    if (input_channel_count > 0) {
        queue_ = make_shared_object<RecordingQueue>(collector, 2 * static_cast<std::size_t>(sample_rate));
    }
}

void RecordingController::update() {
    if (!queue_) return;
    for (AudioFrame& frame : scratch_) {
        if (!queue_->pop(frame)) break;
    }
}

}  // namespace tolvik
