#include "export/encoder_pipeline.h"

#include <algorithm>

namespace tolvik {

EncoderPipeline::EncoderPipeline(std::unique_ptr<ExportEncoder> encoder)
    : encoder_(std::move(encoder)),
      batch_samples_(kBatchFrames * std::max<std::size_t>(1, encoder_->channel_count())),
      thread_("Tolvik Audio Export Encoder Thread", [this] { run(); }) {
    current_.reserve(batch_samples_);
}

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
    changed_.wait(lock, [&] { return waiting_.size() < kMaxWaitingBatches || done_; });
    if (done_) {  // the encoder failed: finish() reports it
        current_.clear();
        return;
    }
    waiting_.push_back(std::move(current_));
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
        changed_.wait(lock, [&] { return abandoned_ || closing_ || !waiting_.empty(); });
        if (abandoned_)
            break;
        if (waiting_.empty()) {
            // closing_ and nothing left: the last batch is encoded.
            lock.unlock();
            std::exception_ptr error;
            try {
                encoder_->finish();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            break;
        }
        std::vector<float> batch = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        lock.unlock();
        const std::size_t channels = std::max<std::size_t>(1, encoder_->channel_count());
        std::exception_ptr error;
        try {
            encoder_->append(batch, batch.size() / channels);
        } catch (...) {
            error = std::current_exception();
        }
        batch.clear();
        lock.lock();
        spare_.push_back(std::move(batch));
        if (error) {
            error_ = error;
            break;
        }
    }
    done_ = true;
    changed_.notify_all();
}

}  // namespace tolvik
