/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstdint>

#include "models/plugin_slot.h"

namespace dovren {

inline constexpr std::uint64_t default_version = 1;
inline constexpr double kMinPixelsPerSecond = 0.25;
inline constexpr double kMaxPixelsPerSecond = 24000.0;

// Project-wide settings.
class Project {
public:
    std::uint64_t sample_rate() const { return sample_rate_; }
    void set_sample_rate(std::uint64_t rate) { sample_rate_ = rate; }

    double playhead_position_in_seconds() const { return playhead_position_in_seconds_; }
    void set_playhead_position_in_seconds(double seconds) {
        playhead_position_in_seconds_ = seconds;
    }

    double master_gain() const { return master_gain_; }
    double set_master_gain(double gain) {
        master_gain_ = clamp_gain(gain);
        return master_gain_;
    }

    const PluginSlots& master_plugin_slots() const { return master_plugin_slots_; }
    PluginSlots& master_plugin_slots_mut() { return master_plugin_slots_; }

    double pixels_per_second() const { return pixels_per_second_; }
    double set_pixels_per_second(double pixels) {
        pixels_per_second_ = std::clamp(pixels, kMinPixelsPerSecond, kMaxPixelsPerSecond);
        // NaN passes through std::clamp untouched; keep the zoom usable.
        if (!(pixels_per_second_ == pixels_per_second_)) {
            pixels_per_second_ = kMinPixelsPerSecond;
        }
        return pixels_per_second_;
    }

    // A loaded project keeps the values it was saved with.
    void load_master_gain(double gain) { master_gain_ = gain; }
    void load_pixels_per_second(double pixels) { pixels_per_second_ = pixels; }

    static double clamp_gain(double gain) {
        if (!(gain == gain)) {
            return 0.0;
        }
        return std::clamp(gain, 0.0, 1.0);
    }

    friend bool operator==(const Project&, const Project&) = default;

private:
    std::uint64_t sample_rate_ = 0;
    double playhead_position_in_seconds_ = 0.0;
    double master_gain_ = 1.0;
    PluginSlots master_plugin_slots_ = default_plugin_slots();
    double pixels_per_second_ = 24.0;
};

}  // namespace dovren
