#include "signals/channel_output.h"

#include <algorithm>
#include <cmath>

namespace tolvik {

ChannelOutput::ChannelOutput(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
    : level_meter_(sample_rate, block_size), voice_(sample_rate), envelope_(sample_rate), channel_count_(channel_count) {
    for (PluginSlot& slot : plugin_slots_) slot.init(channel_count);
}

void ChannelOutput::process(const SourceSlot& slot, const Resampler& resampler, std::span<AudioFrame> block,
                            std::span<float> plugin_scratch) noexcept {
    voice_.process(slot, resampler, block);
    const float g = gain();
    const bool any_effect = std::any_of(plugin_slots_.begin(), plugin_slots_.end(),
                                        [](const PluginSlot& plugin) { return plugin.is_mounted(); });
    if (!slot.buffer && !any_effect && std::isfinite(g)) {
        // Nothing plays and no effect can ring on: the block stays silent, and
        // the meter only has to fall.
        level_meter_.process_silence();
        return;
    }
    for (const PluginSlot& plugin : plugin_slots_) plugin.process(block, plugin_scratch);
    // After the plug-ins, so that effects with a tail are faded with the clip.
    if (slot.buffer) envelope_.process(block, slot.envelope);
    for (AudioFrame& frame : block) {
        frame.l *= g;
        frame.r *= g;
    }
    level_meter_.process(block);
}

void ChannelOutput::copy_parameters_to(ChannelOutput& other) const noexcept {
    for (std::size_t i = 0; i < plugin_slots_.size(); ++i) plugin_slots_[i].copy_parameters_to(other.plugin_slots_[i]);
    other.set_gain(gain());
}

void ChannelOutput::update_plugin_callbacks(PluginCallbacks callbacks) noexcept {
    for (PluginSlot& slot : plugin_slots_) slot.set_callbacks(callbacks);
}

}  // namespace tolvik
