/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/ids.h"
#include "models/plugin_slot.h"

namespace dovren {

// The device input channels a track records from, 0-based: one (mono) or two (a
// stereo pair). A channel the device lacks is kept: another device may have it.
using InputChannels = std::vector<std::uint16_t>;
// Beyond any device's inputs: a larger index in a file is not a channel.
inline constexpr std::uint16_t kMostInputChannels = 1024;
// One or two distinct channels under kMostInputChannels.
inline bool valid_input_channels(const InputChannels& channels) {
    return (channels.size() == 1 || channels.size() == 2) && channels[0] < kMostInputChannels &&
           (channels.size() == 1 ||
            (channels[1] < kMostInputChannels && channels[1] != channels[0]));
}
// What a track records from when its file does not say: inputs 1 and 2.
inline const InputChannels kDefaultInputChannels{0, 1};

class Track {
public:
    explicit Track(TrackId id) : id_(id) {}

    TrackId id() const { return id_; }

    std::string_view name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    bool is_selected() const { return is_selected_; }
    void set_selected(bool selected) { is_selected_ = selected; }

    bool is_armed_for_recording() const { return is_armed_for_recording_; }
    void set_armed_for_recording(bool armed) { is_armed_for_recording_ = armed; }

    bool is_mute() const { return is_mute_; }
    void set_mute(bool mute) { is_mute_ = mute; }

    bool is_solo() const { return is_solo_; }
    void set_solo(bool solo) { is_solo_ = solo; }

    // Gains are normalized levels, stored as given (no clamping at this level).
    double input_gain() const { return input_gain_; }
    double set_input_gain(double gain) { return input_gain_ = gain; }
    double output_gain() const { return output_gain_; }
    double set_output_gain(double gain) { return output_gain_ = gain; }

    const InputChannels& input_channels() const { return input_channels_; }
    void set_input_channels(InputChannels channels) { input_channels_ = std::move(channels); }

    const PluginSlots& plugin_slots() const { return plugin_slots_; }
    PluginSlots& plugin_slots_mut() { return plugin_slots_; }

    // Clears the editor state that is not part of the track's content.
    void reset_status() {
        is_selected_ = false;
        is_armed_for_recording_ = false;
    }

    friend bool operator==(const Track&, const Track&) = default;

private:
    TrackId id_;
    std::string name_ = "Untitled Track";
    bool is_selected_ = false;
    bool is_armed_for_recording_ = false;
    bool is_mute_ = false;
    bool is_solo_ = false;
    double input_gain_ = 1.0;
    double output_gain_ = 1.0;
    InputChannels input_channels_ = kDefaultInputChannels;
    PluginSlots plugin_slots_ = default_plugin_slots();
};

}  // namespace dovren
