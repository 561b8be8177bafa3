/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <cstddef>

#include "engine/shared.h"

namespace tolvik {

inline constexpr std::size_t kChannelStripCount = 16;
inline constexpr std::size_t kSlotsPerStrip = 4;
// 16 channel strips and the master strip, four slots each.
inline constexpr std::size_t kLayoutSlotCount = (kChannelStripCount + 1) * kSlotsPerStrip;

struct SlotLayoutEntry {
    void* handle = nullptr;
    bool bypassed = false;
};

// Channel strip 0 slots 0-3, ..., channel strip 15, then the master slots.
using SlotLayout = std::array<SlotLayoutEntry, kLayoutSlotCount>;

// A change of slot contents, applied by the audio thread between blocks.
struct PluginCommand {
    enum class Kind { MountPlugin, UnmountPlugin, UpdateSlotLayout };

    Kind kind = Kind::UnmountPlugin;
    bool is_channel = false;  // false: the master strip
    std::size_t strip_index = 0;
    std::size_t slot_index = 0;
    void* handle = nullptr;
    Shared<SlotLayout> layout;  // UpdateSlotLayout only
};

}  // namespace tolvik
