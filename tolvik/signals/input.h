/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>

#include "signals/level_meter.h"

namespace tolvik {

// The device input: gain and meter.
class Input {
public:
    Input(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
        : level_meter_(sample_rate, block_size), channel_count_(channel_count) {}

    LevelMeter& level_meter() noexcept { return level_meter_; }
    const LevelMeter& level_meter() const noexcept { return level_meter_; }
    float gain() const noexcept { return gain_.load(std::memory_order_relaxed); }
    void set_gain(float gain) noexcept { gain_.store(gain, std::memory_order_relaxed); }
    std::uint16_t channel_count() const noexcept { return channel_count_; }
    void copy_parameters_to(Input& other) const noexcept { other.set_gain(gain()); }

private:
    LevelMeter level_meter_;
    std::atomic<float> gain_{1.0f};
    std::uint16_t channel_count_;
};

}  // namespace tolvik
