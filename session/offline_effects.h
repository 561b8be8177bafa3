/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace morvane::session {

// Second instances of the loaded effects with their live state, for work off the
// audio thread (an export, measuring what a listener hears): the effects the
// device plays keep serving it meanwhile. The copies live as long as this.
struct EffectCopies {
    // Each copied effect's engine handle, and its copy's.
    std::vector<std::pair<void*, void*>> pairs;
    // The copies themselves, whatever the host made them as.
    std::vector<std::shared_ptr<void>> owned;
};

// The layer that hosts plug-ins makes the copies.
class OfflineEffects {
public:
    virtual ~OfflineEffects() = default;
    // A copy of each loaded effect that can be copied, made for a render at this
    // rate, channel count and block size.
    virtual EffectCopies MakeCopies(int sample_rate, int channel_count, int block_size) = 0;
};

}  // namespace morvane::session
