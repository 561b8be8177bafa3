/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>

namespace quorvin::marnic {

// The engine's entry point for every mounted effect, called on the audio thread:
// `handle` is the address of an AbstractPluginInstance (null does nothing) and
// `buffer` holds `numFrames` frames of `numChannels` interleaved samples.
extern "C" void process_plugin(void* handle, float* buffer, uint64_t numChannels,
                               uint64_t numFrames) noexcept;

// The engine asks this for every mounted effect's latency, in frames (0 for null).
extern "C" uint64_t plugin_latency(void* handle) noexcept;

}  // namespace quorvin::marnic
