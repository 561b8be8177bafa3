#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "playback/region_envelope.h"
#include "signals/level_meter.h"
#include "signals/plugin_slot.h"
#include "signals/resampler.h"
#include "signals/source_slot.h"
#include "signals/voice.h"

namespace tolvik {

// One track's strip: voice, four plug-in slots, fade envelope, gain, meter.
class ChannelOutput {
public:
    ChannelOutput(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count);

    void process(const SourceSlot& slot, const Resampler& resampler, std::span<AudioFrame> block,
                 std::span<float> plugin_scratch) noexcept;
    void copy_parameters_to(ChannelOutput& other) const noexcept;

    std::array<PluginSlot, kPluginSlotsPerStrip>& plugin_slots() noexcept { return plugin_slots_; }
    const std::array<PluginSlot, kPluginSlotsPerStrip>& plugin_slots() const noexcept { return plugin_slots_; }
    void update_plugin_callbacks(PluginCallbacks callbacks) noexcept;
    void* update_plugin_handle(std::size_t slot, void* handle) noexcept {
        return plugin_slots_[slot].exchange_plugin_handle(handle);
    }
    const LevelMeter& level_meter() const noexcept { return level_meter_; }
    float gain() const noexcept { return gain_.load(std::memory_order_relaxed); }
    void set_gain(float gain) noexcept { gain_.store(gain, std::memory_order_relaxed); }
    std::uint16_t channel_count() const noexcept { return channel_count_; }

private:
    std::array<PluginSlot, kPluginSlotsPerStrip> plugin_slots_;
    LevelMeter level_meter_;
    Voice voice_;
    RegionEnvelope envelope_;
    std::atomic<float> gain_{1.0f};
    std::uint16_t channel_count_;
};

}  // namespace tolvik
