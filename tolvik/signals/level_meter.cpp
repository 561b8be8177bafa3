// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/level_meter.h"

#include <algorithm>
#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

namespace {

std::size_t window_length(std::uint32_t sample_rate, std::uint32_t block_size) {
    const double blocks =
        std::ceil(static_cast<double>(sample_rate) / static_cast<double>(block_size) * 0.4);
    // At least one entry, so that a degenerate rate or block size still meters.
    return std::max<std::size_t>(1, saturating_frames(blocks));
}

}  // namespace

MovingMaximum::MovingMaximum(std::size_t length)
    : values_(std::max<std::size_t>(1, length)), positions_(values_.size()) {}

float MovingMaximum::push(float value) noexcept {
    const std::size_t capacity = values_.size();
    const std::uint64_t position = next_position_++;
    // Positions grow by one per value, so at most the front leaves the window now.
    if (size_ > 0 && positions_[head_] + capacity <= position) {
        head_ = head_ + 1 == capacity ? 0 : head_ + 1;
        --size_;
    }
    // A NaN never counts as the largest value.
    if (value == value) {
        while (size_ > 0) {
            const std::size_t back = (head_ + size_ - 1) % capacity;
            if (values_[back] > value)
                break;
            --size_;
        }
        const std::size_t slot = (head_ + size_) % capacity;
        values_[slot] = value;
        positions_[slot] = position;
        ++size_;
    }
    // Entries are magnitudes, never below 0; an empty window reads 0.
    return size_ > 0 && values_[head_] > 0.0f ? values_[head_] : 0.0f;
}

ChannelLevel::ChannelLevel(std::uint32_t sample_rate, std::uint32_t block_size)
    : window_(window_length(sample_rate, block_size)) {}

void ChannelLevel::process(float mean) noexcept {
    const float average = average_.process(mean);
    const float window_max = window_.push(average);
    const float peak = peak_.process(window_max);
    average_magnitude_.store(average, std::memory_order_relaxed);
    peak_magnitude_.store(peak, std::memory_order_relaxed);
}

LevelMeter::LevelMeter(std::uint32_t sample_rate, std::uint32_t block_size)
    : left_(sample_rate, block_size), right_(sample_rate, block_size) {}

void LevelMeter::process(std::span<const AudioFrame> frames) noexcept {
    float left = 0.0f;
    float right = 0.0f;
    for (const AudioFrame& frame : frames) {
        left += std::fabs(frame.l);
        right += std::fabs(frame.r);
    }
    const auto count = static_cast<float>(frames.size());
    left_.process(left / count);
    right_.process(right / count);
}

}  // namespace tolvik
