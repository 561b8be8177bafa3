/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "models/plugin_slot.h"

namespace dovren {

inline constexpr std::uint64_t default_version = 1;
inline constexpr double kMinPixelsPerSecond = 0.25;
inline constexpr double kMaxPixelsPerSecond = 24000.0;

// How the project was last exported, so that it exports the same way again.
struct ExportSettings {
    bool mp3 = true;
    std::uint32_t sample_rate = 44100;
    std::uint16_t channel_count = 1;
    std::int32_t loudness_target = 0;  // LUFS; 0: as mixed
    bool json_chapters = false;
    friend bool operator==(const ExportSettings&, const ExportSettings&) = default;
};

// Whether the settings are ones an export can be made with.
inline bool valid_export_settings(const ExportSettings& s) {
    return (s.sample_rate == 44100 || s.sample_rate == 48000) &&
           (s.channel_count == 1 || s.channel_count == 2) &&
           (s.loudness_target == 0 || s.loudness_target == -16 || s.loudness_target == -19 ||
            s.loudness_target == -23);
}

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

    // None until the project is exported (or in files older than them).
    const std::optional<ExportSettings>& export_settings() const { return export_settings_; }
    void set_export_settings(std::optional<ExportSettings> settings) {
        export_settings_ = settings;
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
    std::optional<ExportSettings> export_settings_;
};

}  // namespace dovren
