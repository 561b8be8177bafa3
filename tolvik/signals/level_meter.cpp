#include "signals/level_meter.h"

#include <cmath>

#include "buffer/saturating.h"

namespace tolvik {

namespace {

std::size_t window_length(std::uint32_t sample_rate, std::uint32_t block_size) {
    const double blocks = std::ceil(static_cast<double>(sample_rate) / static_cast<double>(block_size) * 0.4);
    // At least one entry, so that a degenerate rate or block size still meters.
    return std::max<std::size_t>(1, saturating_frames(blocks));
}

}  // namespace

ChannelLevel::ChannelLevel(std::uint32_t sample_rate, std::uint32_t block_size)
    : window_(window_length(sample_rate, block_size), 0.0f) {}

void ChannelLevel::process(float mean) noexcept {
    const float average = average_.process(mean);
    window_[write_index_] = average;
    write_index_ = write_index_ + 1 == window_.size() ? 0 : write_index_ + 1;
    float window_max = 0.0f;  // entries are magnitudes, never below 0
    for (const float value : window_) {
        if (value > window_max) window_max = value;
    }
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
