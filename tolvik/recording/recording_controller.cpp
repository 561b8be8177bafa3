// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_controller.h"

#include <algorithm>

namespace tolvik {

namespace {

Shared<RecordingQueue> make_queue(Collector& collector, std::uint32_t sample_rate,
                                  std::uint16_t input_channel_count) {
    // Two seconds: what the worker may fall behind (a stalled disk) before frames are lost.
    if (input_channel_count == 0)
        return {};
    // Width is capped at kMostRecordedInputs; a file input at or above the width is written and
    // drawn as silence.
    return make_shared_object<RecordingQueue>(collector, 2 * static_cast<std::size_t>(sample_rate),
                                              std::min(input_channel_count, kMostRecordedInputs));
}

}  // namespace

RecordingController::RecordingController(Collector& collector, std::uint32_t sample_rate,
                                         std::uint16_t input_channel_count,
                                         morvane::Sender<DecodingRequest> decoding_requests,
                                         std::function<void()> before_taking_frames)
    : collector_(collector),
      queue_(make_queue(collector, sample_rate, input_channel_count)),
      encoder_(queue_, std::move(decoding_requests), std::move(before_taking_frames)),
      sample_rate_(sample_rate) {}

void RecordingController::start(std::vector<TakeFile> files, std::uint64_t first_frame) {
    // A fresh take id per start lets update tell frames of an ended take, still waiting in the
    // channel, from the current one's.
    const std::uint64_t take = ++takes_;
    ActiveRecording recording{take, first_frame, 0, {}, sample_rate_};
    for (const TakeFile& file : files)
        recording.files.push_back(
            ActiveFile{file.path, file.inputs, RecordingAudioDecimator(sample_rate_)});
    // Paths and inputs were copied into the active recording above, so the files can be moved to
    // the worker.
    encoder_.send(StartEncoding{sample_rate_, std::move(files), first_frame, take});
    active_.emplace(std::move(recording));
}

std::vector<LostFrames> RecordingController::update() {
    std::vector<LostFrames> lost;
    while (std::optional<RecordedFrames> recorded = encoder_.try_receive()) {
        // Frames of a recording that already ended only matter for the report.
        const bool current = active_ && active_->take == recorded->take;
        // Lost frames are reported per file; for the take stop just ended, the paths it kept still
        // name the files.
        if (recorded->silent_frames > 0) {
            if (current) {
                for (const ActiveFile& file : active_->files)
                    lost.push_back(LostFrames{file.path, recorded->silent_frames});
            } else if (recorded->take == ended_take_) {
                for (const std::string& path : ended_paths_)
                    lost.push_back(LostFrames{path, recorded->silent_frames});
            }
        }
        if (!current)
            continue;
        const std::size_t frames = recorded->frames();
        for (ActiveFile& file : active_->files) {
            // The waveform follows each file's first input; one outside the width becomes silence
            // of the same length, so waveform and length stay aligned.
            const std::uint16_t first = file.inputs.empty() ? 0 : file.inputs.front();
            if (first < recorded->width)
                file.decimator.process(recorded->samples, recorded->width, first);
            else
                file.decimator.process_silence(frames);
            file.decimator.process_silence(recorded->silent_frames);
        }
        active_->length += frames + recorded->silent_frames;
    }
    return lost;
}

std::vector<Shared<ChunkedLpcmBuffer>> RecordingController::stop(std::uint64_t end_frame) {
    // Nothing is recording: no buffers and no command.
    if (!active_)
        return {};
    const ActiveRecording recording = std::move(*active_);
    active_.reset();
    // Length is end_frame minus first_frame, floored at 0: first 1000 and end 49000 give 48000
    // frames.
    const std::size_t length =
        static_cast<std::size_t>(end_frame - std::min(end_frame, recording.first_frame));
    std::vector<Shared<ChunkedLpcmBuffer>> buffers;
    // Kept so update can still report losses for this take after it is no longer active.
    ended_take_ = recording.take;
    ended_paths_.clear();
    for (const ActiveFile& file : recording.files) {
        ended_paths_.push_back(file.path);
        // One buffer per file in file order, the order in which FinishEncoding loads them.
        buffers.push_back(ChunkedLpcmBuffer::new_from_recording(
            collector_, FinishedRecording{file.path, length, recording.sample_rate,
                                          static_cast<std::uint16_t>(file.inputs.size())}));
    }
    // The worker asks for each load only after finishing the files.
    encoder_.send(FinishEncoding{end_frame, buffers});
    return buffers;
}

}  // namespace tolvik
