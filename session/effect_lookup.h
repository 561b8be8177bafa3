/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>

namespace morvane::session {

// The effects the engine runs are made and kept by the layer that hosts plug-ins;
// the session only asks which one fills a slot of the project.
class EffectLookup {
public:
    virtual ~EffectLookup() = default;
    // The engine's handle of the effect loaded for the project's slot `slot_id`,
    // null when there is none.
    virtual void* LoadedEffect(std::uint64_t slot_id) const = 0;
};

}  // namespace morvane::session
