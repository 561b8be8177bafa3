/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effect_lookup.h"
#include "offline_effects.h"

namespace morvane::session {

// The layer that hosts plug-ins makes, keeps and destroys the effects; the session
// decides when, and hands the engine their handles.
class EffectHost : public EffectLookup, public OfflineEffects {
public:
    // Makes the effect `description_id` restored from `state`, prepared for the
    // engine's rate, channel count and block size, and loads it for the project's
    // slot `slot_id`. Answers its engine handle; null when it is not installed or
    // cannot be made. The host keeps it alive until the engine drops it.
    virtual void* LoadEffect(std::uint64_t slot_id, const std::string& description_id,
                             const std::vector<std::uint8_t>& state, double sample_rate,
                             int channel_count, int block_size) = 0;
    // The engine let go of `handle` (it was replaced or unmounted): the host may
    // destroy it now.
    virtual void EffectDropped(void* handle) = 0;
    virtual void UnloadAllEffects() = 0;
    // The device (re)starts at this rate, channel count and block size: the loaded
    // effects get ready for it before its first block. Any thread, the device's
    // own included, while the main thread goes on changing effects.
    virtual void PrepareForDevice(double sample_rate, int channel_count, int block_size) = 0;
    // Whether a loaded effect's own state changed since it was last stored.
    virtual bool AnyStateChanged() const = 0;
    // The states that changed, by slot id; they count as stored from now on.
    virtual std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>
    TakeChangedStates() = 0;
};

}  // namespace morvane::session
