// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/channel_output.h"

#include <cmath>

namespace tolvik {

ChannelOutput::ChannelOutput(std::uint32_t sample_rate, std::uint32_t block_size,
                             std::uint16_t channel_count)
    : StripControls(sample_rate, block_size, channel_count),
      voice_(sample_rate),
      envelope_(sample_rate) {}

bool ChannelOutput::process(const SourceSlot& slot, const Resampler& resampler,
                            std::span<AudioFrame> block, std::span<float> plugin_scratch) noexcept {
    voice_.process(slot, resampler, block);
    const float g = gain();
    const bool silent = !slot.buffer && !any_effect_mounted() && std::isfinite(g);
    if (silent && compensation_.idle()) {
        // Nothing plays, no effect can ring on and no delayed audio is still on
        // its way: the block stays silent, and the meter only has to fall.
        compensation_.skip_silence(block.size());
        if (metering())
            level_meter_mut().process_silence();
        return false;
    }
    if (!silent) {
        if (own_latency_ > 0) {
            // Effects that delay their output would carry the clip's edges and fades
            // past the moments they belong to: the clip is shaped on its way in.
            if (slot.buffer)
                envelope_.process(block, slot.envelope);
            run_effects(block, plugin_scratch);
        } else {
            run_effects(block, plugin_scratch);
            // After the plug-ins, so that effects with a tail are faded with the clip.
            if (slot.buffer)
                envelope_.process(block, slot.envelope);
        }
    }
    compensation_.process(block, silent);
    apply_gain_and_meter(block, g);
    return true;
}

}  // namespace tolvik
