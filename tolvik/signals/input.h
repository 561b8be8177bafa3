/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>

#include "signals/level_meter.h"

namespace tolvik {

// The device inputs: a gain, a meter and a clipping mark for each of the first
// `kMostMeteredInputs` of them.
class Input {
public:
    static constexpr std::uint16_t kMostMeteredInputs = 32;
    // A sample this close to full scale is taken for a clipped one: converters
    // stop at the largest value below 1.0.
    static constexpr float kClipMagnitude = 0.999f;

    Input(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
        : channel_count_(channel_count) {
        set_gain(1.0f);
        for (std::uint16_t c = 0; c < metered(); ++c)
            levels_.emplace_back(sample_rate, block_size);
    }

    std::uint16_t channel_count() const noexcept { return channel_count_; }
    // How many inputs are metered and can be recorded.
    std::uint16_t metered() const noexcept { return std::min(channel_count_, kMostMeteredInputs); }

    // Null for an input that is not metered.
    ChannelLevel* level(std::uint16_t channel) noexcept {
        return channel < levels_.size() ? &levels_[channel] : nullptr;
    }
    const ChannelLevel* level(std::uint16_t channel) const noexcept {
        return channel < levels_.size() ? &levels_[channel] : nullptr;
    }

    float gain(std::uint16_t channel) const noexcept {
        return channel < gains_.size() ? gains_[channel].load(std::memory_order_relaxed) : 1.0f;
    }
    void set_gain(std::uint16_t channel, float gain) noexcept {
        if (channel < gains_.size())
            gains_[channel].store(gain, std::memory_order_relaxed);
    }
    // Every input at once.
    void set_gain(float gain) noexcept {
        for (std::atomic<float>& g : gains_)
            g.store(gain, std::memory_order_relaxed);
    }

    // Audio thread: an input reached full scale.
    void mark_clipped(std::uint16_t channel) noexcept {
        if (channel < clipped_.size())
            clipped_[channel].store(true, std::memory_order_relaxed);
    }
    // Control side: whether the input clipped since it was last asked.
    bool take_clipped(std::uint16_t channel) noexcept {
        return channel < clipped_.size() && clipped_[channel].exchange(false);
    }

    void copy_parameters_to(Input& other) const noexcept {
        for (std::size_t c = 0; c < gains_.size(); ++c)
            other.gains_[c].store(gains_[c].load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
    }

private:
    std::deque<ChannelLevel> levels_;
    std::array<std::atomic<float>, kMostMeteredInputs> gains_{};
    std::array<std::atomic<bool>, kMostMeteredInputs> clipped_{};
    std::uint16_t channel_count_;
};

}  // namespace tolvik
