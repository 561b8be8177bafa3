/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "plugin/plugin_command.h"
#include "signals/compensation_delay.h"
#include "signals/level_meter.h"
#include "signals/plugin_slot.h"

namespace tolvik {

// What every output strip has, the track strips and the master alike: four
// plug-in slots, a gain and a meter.
class StripControls {
public:
    // The meter is sized from the sample rate and block size, and every plug-in slot is
    // initialised with the strip's channel count before the strip is used.
    StripControls(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
        : level_meter_(sample_rate, block_size), channel_count_(channel_count) {
        for (PluginSlot& slot : plugin_slots_)
            slot.init(channel_count);
    }

    std::array<PluginSlot, kSlotsPerStrip>& plugin_slots() noexcept { return plugin_slots_; }
    const std::array<PluginSlot, kSlotsPerStrip>& plugin_slots() const noexcept {
        return plugin_slots_;
    }
    void update_plugin_callbacks(PluginCallbacks callbacks) noexcept {
        for (PluginSlot& slot : plugin_slots_)
            slot.set_callbacks(callbacks);
    }
    const LevelMeter& level_meter() const noexcept { return level_meter_; }
    float gain() const noexcept { return gain_.load(std::memory_order_relaxed); }
    void set_gain(float gain) noexcept { gain_.store(gain, std::memory_order_relaxed); }
    std::uint16_t channel_count() const noexcept { return channel_count_; }
    // An offline render has no one to read its meters: they are left still.
    void set_metering(bool on) noexcept { metering_ = on; }
    bool metering() const noexcept { return metering_; }

    // How far the mounted effects delay this strip, in frames; audio thread.
    std::size_t effect_latency() const noexcept {
        std::uint64_t total = 0;
        for (const PluginSlot& plugin : plugin_slots_)
            total += std::min<std::uint64_t>(plugin.latency(), kMaxCompensationFrames);
        return static_cast<std::size_t>(std::min<std::uint64_t>(total, kMaxCompensationFrames));
    }

    // Slot i is copied to slot i of `other`, then the gain; the meter, the metering flag and the
    // channel count are not copied.
    void copy_parameters_to(StripControls& other) const noexcept {
        for (std::size_t i = 0; i < plugin_slots_.size(); ++i)
            plugin_slots_[i].copy_parameters_to(other.plugin_slots_[i]);
        other.set_gain(gain());
    }

protected:
    bool any_effect_mounted() const noexcept {
        return std::any_of(plugin_slots_.begin(), plugin_slots_.end(),
                           [](const PluginSlot& plugin) { return plugin.is_mounted(); });
    }
    // Slots run in array order, each working in place on the same block, so a later slot hears the
    // output of an earlier one.
    void run_effects(std::span<AudioFrame> block, std::span<float> plugin_scratch) const noexcept {
        for (const PluginSlot& plugin : plugin_slots_)
            plugin.process(block, plugin_scratch);
    }
    // Both channels of every frame are scaled by `g`, and the meter then sees the scaled block,
    // and only while metering is on.
    void apply_gain_and_meter(std::span<AudioFrame> block, float g) noexcept {
        for (AudioFrame& frame : block) {
            frame.l *= g;
            frame.r *= g;
        }
        if (metering_)
            level_meter_.process(block);
    }
    LevelMeter& level_meter_mut() noexcept { return level_meter_; }

private:
    std::array<PluginSlot, kSlotsPerStrip> plugin_slots_;
    LevelMeter level_meter_;
    // Atomic so one thread can set the gain while another reads it; relaxed order gives no
    // ordering against the other fields.
    std::atomic<float> gain_{1.0f};
    std::uint16_t channel_count_;
    bool metering_ = true;
};

}  // namespace tolvik
