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
    if (!slot.buffer && !any_effect_mounted() && std::isfinite(g)) {
        // Nothing plays and no effect can ring on: the block stays silent, and
        // the meter only has to fall.
        if (metering())
            level_meter_mut().process_silence();
        return false;
    }
    run_effects(block, plugin_scratch);
    // After the plug-ins, so that effects with a tail are faded with the clip.
    if (slot.buffer)
        envelope_.process(block, slot.envelope);
    apply_gain_and_meter(block, g);
    return true;
}

}  // namespace tolvik
