#include "signals/master_output.h"

namespace tolvik {

void MasterOutput::process(std::span<const std::vector<AudioFrame>> channel_blocks,
                           std::span<AudioFrame> out, std::span<float> plugin_scratch) noexcept {
    for (std::size_t i = 0; i < out.size(); ++i) {
        AudioFrame sum;
        for (const std::vector<AudioFrame>& block : channel_blocks) {
            sum.l += block[i].l;
            sum.r += block[i].r;
        }
        out[i] = sum;
    }
    run_effects(out, plugin_scratch);
    apply_gain_and_meter(out, gain());
}

}  // namespace tolvik
