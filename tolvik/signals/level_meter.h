/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "buffer/audio_frame.h"

namespace tolvik {

// One-pole smoothing with coefficient 0.01.
class LowPassFilter {
public:
    float process(float x) noexcept {
        const float next = 0.01f * x + 0.99f * state_.load(std::memory_order_relaxed);
        state_.store(next, std::memory_order_relaxed);
        return next;
    }

private:
    std::atomic<float> state_{0.0f};
};

// The largest of the last `length` values pushed (0 before any), in constant
// time per value: a queue of the values that can still become the largest.
// Its memory is taken once, when it is made.
class MovingMaximum {
public:
    explicit MovingMaximum(std::size_t length);

    float push(float value) noexcept;

private:
    std::vector<float> values_;
    std::vector<std::uint64_t> positions_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t next_position_ = 0;
};

// One side of a meter: a smoothed average and a smoothed peak over a moving
// window of about 0.4 s of blocks. Processed on the audio thread, read anywhere.
class ChannelLevel {
public:
    ChannelLevel(std::uint32_t sample_rate, std::uint32_t block_size);

    void process(float mean) noexcept;
    float average_magnitude() const noexcept {
        return average_magnitude_.load(std::memory_order_relaxed);
    }
    float peak_magnitude() const noexcept {
        return peak_magnitude_.load(std::memory_order_relaxed);
    }

private:
    MovingMaximum window_;
    LowPassFilter average_;
    LowPassFilter peak_;
    std::atomic<float> average_magnitude_{0.0f};
    std::atomic<float> peak_magnitude_{0.0f};
};

class LevelMeter {
public:
    LevelMeter(std::uint32_t sample_rate, std::uint32_t block_size);

    void process(std::span<const AudioFrame> frames) noexcept;
    // The same as processing a block of zeros, without reading it.
    void process_silence() noexcept {
        left_.process(0.0f);
        right_.process(0.0f);
    }
    std::pair<float, float> average_magnitude() const noexcept {
        return {left_.average_magnitude(), right_.average_magnitude()};
    }
    std::pair<float, float> peak_magnitude() const noexcept {
        return {left_.peak_magnitude(), right_.peak_magnitude()};
    }

private:
    ChannelLevel left_;
    ChannelLevel right_;
};

}  // namespace tolvik
