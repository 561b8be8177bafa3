// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/encoder_pipeline.h"

#include <algorithm>

namespace tolvik {

// The encoder becomes shared because both the append and the finish lambdas keep it alive.
EncoderPipeline::EncoderPipeline(std::unique_ptr<ExportEncoder> encoder)
    : EncoderPipeline(std::shared_ptr<ExportEncoder>(std::move(encoder))) {}

EncoderPipeline::EncoderPipeline(std::shared_ptr<ExportEncoder> encoder)
    : EncoderPipeline(
          encoder->channel_count(),
          [encoder](std::span<const float> samples, std::size_t frames) {
              encoder->append(samples, frames);
          },
          [encoder] { encoder->finish(); }) {}

// Channels are at least 1, so a batch is never empty and the frame count in run() never divides by
// zero; stereo batches hold 8192 × 2 = 16384 floats.
EncoderPipeline::EncoderPipeline(std::uint16_t channels, Append append,
                                 std::function<void()> finish)
    : channels_(std::max<std::size_t>(1, channels)),
      append_(std::move(append)),
      finish_(std::move(finish)),
      batch_samples_(kBatchFrames * channels_),
      thread_("Tolvik Audio Export Encoder Thread", [this] { run(); }) {
    current_.reserve(batch_samples_);
}

// Queued batches are dropped, but a batch already inside append_ finishes first because it runs
// unlocked; join waits for it.
EncoderPipeline::~EncoderPipeline() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EncoderPipeline::append(std::span<const float> samples) {
    while (!samples.empty()) {
        // For example, with 16000 of 16384 samples gathered and 1000 arriving, 384 complete the
        // batch and are handed over, and the other 616 start the next one.
        const std::size_t n = std::min(samples.size(), batch_samples_ - current_.size());
        current_.insert(current_.end(), samples.begin(),
                        samples.begin() + static_cast<std::ptrdiff_t>(n));
        samples = samples.subspan(n);
        if (current_.size() == batch_samples_)
            hand_over();
    }
}

void EncoderPipeline::hand_over() {
    std::unique_lock lock(mutex_);
    // Back-pressure: the caller waits while four batches are queued, unless the encoder thread has
    // already stopped.
    changed_.wait(lock, [&] { return waiting_.size() < kMaxWaitingBatches || done_; });
    if (done_) {  // the encoder failed: finish() reports it
        current_.clear();
        return;
    }
    waiting_.push_back(std::move(current_));
    // Vectors come back through spare_ with their capacity intact, so steady encoding allocates
    // nothing new.
    if (spare_.empty()) {
        current_ = {};
        current_.reserve(batch_samples_);
    } else {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

void EncoderPipeline::finish() {
    // A partial last batch is handed over before closing, so the final frames are encoded too.
    if (!current_.empty())
        hand_over();
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_; });
    if (error_)
        std::rethrow_exception(error_);
}

void EncoderPipeline::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // abandoned_ is checked before the queue, so the destructor stops the thread even while
        // batches wait; closing_ with batches left still encodes them first.
        changed_.wait(lock, [&] { return abandoned_ || closing_ || !waiting_.empty(); });
        if (abandoned_)
            break;
        if (waiting_.empty()) {
            // closing_ and nothing left: the last batch is encoded.
            lock.unlock();
            std::exception_ptr error;
            try {
                // The finish callback may be empty, as for a pipeline that only meters.
                if (finish_)
                    finish_();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            break;
        }
        std::vector<float> batch = std::move(waiting_.front());
        waiting_.pop_front();
        // Taking a batch off the queue frees room, so a hand_over() waiting on a full queue is
        // woken.
        changed_.notify_all();
        lock.unlock();
        std::exception_ptr error;
        try {
            // The frame count is the batch size over the channels, e.g. 16384 / 2 = 8192.
            append_(batch, batch.size() / channels_);
        } catch (...) {
            error = std::current_exception();
        }
        batch.clear();
        lock.lock();
        spare_.push_back(std::move(batch));
        // After an error run() stops, and done_ makes hand_over() drop further samples and
        // finish() rethrow the error.
        if (error) {
            error_ = error;
            break;
        }
    }
    done_ = true;
    changed_.notify_all();
}

}  // namespace tolvik
