// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_plugin.h"

#include "abstract_plugin_instance.h"

namespace quorvin::marnic {

extern "C" void process_plugin(void* handle, float* buffer, uint64_t numChannels,
                               uint64_t numFrames) noexcept {
    if (handle == nullptr)
        return;
    // The counts are narrowed to int. `handle` must be the address of an instance still alive,
    // such as one PluginEffectHost holds in mounted_.
    static_cast<AbstractPluginInstance*>(handle)->Process(buffer, static_cast<int>(numChannels),
                                                          static_cast<int>(numFrames));
}

extern "C" uint64_t plugin_latency(void* handle) noexcept {
    if (handle == nullptr)
        return 0;
    const int latency = static_cast<AbstractPluginInstance*>(handle)->GetLatencySamples();
    // A negative latency is reported as 0, since the result is unsigned.
    return latency > 0 ? static_cast<uint64_t>(latency) : 0;
}

}  // namespace quorvin::marnic
