#include "signals/master_output.h"

namespace tolvik {

MasterOutput::MasterOutput(std::uint32_t sample_rate, std::uint32_t block_size, std::uint16_t channel_count)
    : level_meter_(sample_rate, block_size), channel_count_(channel_count) {
    for (PluginSlot& slot : plugin_slots_) slot.init(channel_count);
}

void MasterOutput::process(std::span<const std::vector<AudioFrame>> channel_blocks, std::span<AudioFrame> out,
                           std::span<float> plugin_scratch) noexcept {
    for (std::size_t i = 0; i < out.size(); ++i) {
        AudioFrame sum;
        for (const std::vector<AudioFrame>& block : channel_blocks) {
            sum.l += block[i].l;
            sum.r += block[i].r;
        }
        out[i] = sum;
    }
    for (const PluginSlot& plugin : plugin_slots_) plugin.process(out, plugin_scratch);
    const float g = gain();
    for (AudioFrame& frame : out) {
        frame.l *= g;
        frame.r *= g;
    }
    level_meter_.process(out);
}

void MasterOutput::copy_parameters_to(MasterOutput& other) const noexcept {
    for (std::size_t i = 0; i < plugin_slots_.size(); ++i) plugin_slots_[i].copy_parameters_to(other.plugin_slots_[i]);
    other.set_gain(gain());
}

void MasterOutput::update_plugin_callbacks(PluginCallbacks callbacks) noexcept {
    for (PluginSlot& slot : plugin_slots_) slot.set_callbacks(callbacks);
}

}  // namespace tolvik
