// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/loudness_monitor.h"

#include <chrono>
#include <exception>

#include "morvane/log_line.h"

namespace tolvik {

namespace {

constexpr auto kWakeInterval = std::chrono::milliseconds(20);
constexpr double kRingSeconds = 0.5;

std::size_t ring_blocks(std::uint32_t sample_rate, std::uint32_t buffer_size) {
    const double blocks = kRingSeconds * static_cast<double>(sample_rate) /
                          static_cast<double>(std::max<std::uint32_t>(buffer_size, 1));
    return std::max<std::size_t>(static_cast<std::size_t>(blocks) + 1, 4);
}

}  // namespace

LoudnessFeed::LoudnessFeed(std::uint32_t sample_rate_, std::uint32_t buffer_size,
                           std::uint16_t channels_)
    : ring(ring_blocks(sample_rate_, buffer_size), buffer_size),
      sample_rate(sample_rate_),
      channels(channels_) {}

LoudnessMonitor::LoudnessMonitor() : worker_("tolvik-loudness", [this] { run(); }) {}

LoudnessMonitor::~LoudnessMonitor() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

std::shared_ptr<LoudnessFeed> LoudnessMonitor::attach(std::uint32_t sample_rate,
                                                      std::uint32_t buffer_size,
                                                      std::uint16_t channels) {
    auto feed = std::make_shared<LoudnessFeed>(sample_rate, buffer_size, channels);
    const std::lock_guard lock(mutex_);
    feed_ = feed;
    return feed;
}

LoudnessReading LoudnessMonitor::reading() const {
    const std::lock_guard lock(mutex_);
    if (published_generation_ != generation_.load(std::memory_order_acquire))
        return {};
    return published_;
}

void LoudnessMonitor::drain_now() {
    drain();
}

void LoudnessMonitor::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kWakeInterval, [this] { return stopping_; });
        if (stopping_)
            break;
        lock.unlock();
        drain();
        lock.lock();
    }
}

void LoudnessMonitor::drain() {
    const std::lock_guard drain_lock(drain_mutex_);
    std::shared_ptr<LoudnessFeed> feed;
    {
        const std::lock_guard lock(mutex_);
        feed = feed_;
    }
    if (!feed)
        return;
    const auto start = [&](std::uint64_t generation) {
        meter_ = std::make_unique<LiveLoudnessMeter>(feed->sample_rate, feed->channels);
        meter_generation_ = generation;
    };
    try {
        // A new device context, or a measurement restarted: everything from before
        // is let go.
        bool changed = false;
        const std::uint64_t current = generation_.load(std::memory_order_acquire);
        if (feed != measured_feed_ || !meter_ || current != meter_generation_) {
            measured_feed_ = feed;
            start(current);
            changed = true;
        }
        // Blocks rendered before the restart are stale; one rendered after a
        // restart this drain has not seen yet starts that measurement.
        while (feed->ring.pop([&](std::span<const AudioFrame> frames, std::uint64_t tag) {
            if (tag > meter_generation_)
                start(tag);
            if (tag == meter_generation_) {
                meter_->add(frames);
                changed = true;
            }
        })) {
        }
        // Stopped, nothing comes: the figures stay as they are without working
        // them out again 50 times a second.
        if (!changed)
            return;
        LoudnessReading reading = meter_->reading();
        // A count of another measurement is none of this one's (a count read just
        // as the audio thread starts a new one is off by a block or two at most).
        if (feed->dropped_generation.load(std::memory_order_acquire) == meter_generation_)
            reading.dropped_blocks = feed->dropped.load(std::memory_order_relaxed);
        const std::lock_guard lock(mutex_);
        published_ = reading;
        published_generation_ = meter_generation_;
    } catch (const std::exception& error) {
        // The meter cannot be made (out of memory): it shows nothing, playback goes on.
        morvane::log_line("[ERROR] loudness meter: ", error.what());
        meter_.reset();
    }
}

}  // namespace tolvik
