/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/spsc_ring.h"
#include "plugin/plugin_command.h"

namespace tolvik {

class AudioRenderer;

using PluginCommandRing = SpscRing<PluginCommand>;
using ReleasedHandleRing = SpscRing<void*>;

inline constexpr std::size_t kPluginRingCapacity = 256;

// Audio-thread side: applies slot commands to the live renderer and returns every
// handle it takes out of a slot. Handles that do not fit into the released ring
// wait in a fixed overflow list and are pushed again on the next block.
class MountingAudioPeer {
public:
    MountingAudioPeer(Shared<PluginCommandRing> commands, Shared<ReleasedHandleRing> released);

    void process(AudioRenderer& renderer) noexcept;
    // Control thread, when the audio thread has stopped for good.
    std::vector<void*> take_overflow();

private:
    struct HandleCount {
        void* handle = nullptr;
        int count = 0;
    };

    void release(void* handle) noexcept;
    void flush_overflow() noexcept;
    void apply_layout(AudioRenderer& renderer, const SlotLayout& layout) noexcept;
    void add_count(void* handle, int delta) noexcept;

    Shared<PluginCommandRing> commands_;
    Shared<ReleasedHandleRing> released_;
    std::array<void*, kPluginRingCapacity> overflow_{};
    std::size_t overflow_size_ = 0;
    // A layout moves at most 68 handles in and 68 out.
    std::array<HandleCount, 2 * kLayoutSlotCount> counts_{};
    std::size_t counts_size_ = 0;
};

// Control-thread side. Commands that do not fit into the ring wait in order and
// are sent again on the next call or engine update, so no handle is lost.
class MountingCoordinator {
public:
    explicit MountingCoordinator(Collector& collector);

    MountingAudioPeer make_audio_peer() const { return MountingAudioPeer(commands_, released_); }

    void send(PluginCommand command);
    void retry_pending();
    // Handles the audio thread gave back, in order.
    std::vector<void*> take_released();
    // For a device restart: commands the old audio thread never applied.
    std::deque<PluginCommand> take_unapplied();
    void requeue(std::deque<PluginCommand> commands);
    void add_released(std::vector<void*> handles);

private:
    Shared<PluginCommandRing> commands_;
    Shared<ReleasedHandleRing> released_;
    std::deque<PluginCommand> pending_;
    std::vector<void*> salvaged_;
};

}  // namespace tolvik
