// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/master_output.h"

namespace tolvik {

void MasterOutput::process(std::span<const std::vector<AudioFrame>> channel_blocks,
                           std::span<AudioFrame> out, std::span<float> plugin_scratch,
                           std::span<const bool> audible) noexcept {
    for (AudioFrame& frame : out)
        frame = {};
    // Strip by strip, in strip order: the same sums as adding every strip at once,
    // without reading the silent ones.
    for (std::size_t strip = 0; strip < channel_blocks.size(); ++strip) {
        if (strip < audible.size() && !audible[strip])
            continue;
        const std::vector<AudioFrame>& block = channel_blocks[strip];
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].l += block[i].l;
            out[i].r += block[i].r;
        }
    }
    run_effects(out, plugin_scratch);
    apply_gain_and_meter(out, gain());
}

}  // namespace tolvik
