// SPDX-License-Identifier: GPL-3.0-or-later
#include "signals/plugin_slot.h"

#include <algorithm>

namespace tolvik {

// The block goes into the scratch as floats, interleaved for two channels, and the host callback
// rewrites them in place before they are copied back; a slot with no handle leaves the block
// untouched.
void PluginSlot::process(std::span<AudioFrame> block, std::span<float> scratch) const noexcept {
    void* handle = plugin_handle();
    if (handle == nullptr)
        return;
    const std::size_t n = block.size();
    // The engine carries at most two channels; the plug-in is told the layout of
    // the data it actually receives.
    const bool mono = channel_count_ < 2;
    const std::uint64_t channels = mono ? 1 : 2;
    const std::size_t floats = n * channels;
    // A scratch too small for this block skips the plug-in for the block instead of writing past
    // the scratch.
    if (scratch.size() < floats)
        return;

    // The plug-in still runs, on zeros, and its output is not copied back, so the block passes as
    // it came.
    if (is_bypassed()) {
        std::fill_n(scratch.begin(), floats, 0.0f);
        callbacks_.process(handle, scratch.data(), channels, n);
        return;
    }
    if (mono) {
        for (std::size_t i = 0; i < n; ++i)
            scratch[i] = block[i].l;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            scratch[2 * i] = block[i].l;
            scratch[2 * i + 1] = block[i].r;
        }
    }
    callbacks_.process(handle, scratch.data(), channels, n);
    // A mono result is copied to both sides of each frame.
    if (mono) {
        for (std::size_t i = 0; i < n; ++i)
            block[i] = {scratch[i], scratch[i]};
    } else {
        for (std::size_t i = 0; i < n; ++i)
            block[i] = {scratch[2 * i], scratch[2 * i + 1]};
    }
}

// The other slot gets the same opaque handle.
void PluginSlot::copy_parameters_to(PluginSlot& other) const noexcept {
    other.set_callbacks(callbacks_);
    other.set_bypassed(is_bypassed());
    other.set_plugin_handle(plugin_handle());
}

}  // namespace tolvik
