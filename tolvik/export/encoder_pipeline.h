/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "export/export_encoder.h"
#include "morvane/named_thread.h"

namespace tolvik {

// Runs an export's encoder (or its loudness meter) on a thread of its own, so that rendering the
// next blocks and encoding the previous ones overlap (the encoder costs about as much as the
// rendering, or more). Samples are gathered into batches; a few batches may wait, after which
// append() waits for the encoder.
class EncoderPipeline {
public:
    static constexpr std::size_t kBatchFrames = 8192;
    static constexpr std::size_t kMaxWaitingBatches = 4;

    explicit EncoderPipeline(std::unique_ptr<ExportEncoder> encoder);
    // Any consumer of interleaved frames of `channels` samples: `append` gets each
    // batch and its frame count, `finish` is called once after the last.
    using Append = std::function<void(std::span<const float>, std::size_t)>;
    EncoderPipeline(std::uint16_t channels, Append append, std::function<void()> finish);
    // Without finish(): stops encoding, drops what waits, leaves the file as it is.
    ~EncoderPipeline();
    EncoderPipeline(const EncoderPipeline&) = delete;
    EncoderPipeline& operator=(const EncoderPipeline&) = delete;

    // Interleaved frames of the encoder's channel count.
    void append(std::span<const float> samples);
    // Encodes what is left and finishes the file. Throws what the encoder threw.
    void finish();

private:
    explicit EncoderPipeline(std::shared_ptr<ExportEncoder> encoder);
    void hand_over();
    void run();

    const std::size_t channels_;
    Append append_;
    std::function<void()> finish_;
    const std::size_t batch_samples_;
    std::vector<float> current_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<float>> waiting_;
    std::vector<std::vector<float>> spare_;
    bool closing_ = false;    // no more batches: finish the file
    bool abandoned_ = false;  // stop at once
    bool done_ = false;
    std::exception_ptr error_;
    morvane::NamedThread thread_;  // last: starts after everything above exists
};

}  // namespace tolvik
