// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/mounting_coordinator.h"

#include "engine/audio_renderer.h"

namespace tolvik {

MountingAudioPeer::MountingAudioPeer(Shared<PluginCommandRing> commands,
                                     Shared<ReleasedHandleRing> released)
    : commands_(std::move(commands)), released_(std::move(released)) {}

// Goes straight to the ring only while no earlier handle waits in overflow, so the control thread
// gets handles in the order they left their slots.
void MountingAudioPeer::release(void* handle) noexcept {
    if (handle == nullptr)
        return;
    if (overflow_size_ == 0 && released_->push(std::move(handle)))
        return;
    if (overflow_size_ < overflow_.size())
        overflow_[overflow_size_++] = handle;
}

// Pushes from the front until the ring refuses one, then shifts the rest down to keep release
// order: with 5 waiting and room for 2, entries 2-4 become 0-2.
void MountingAudioPeer::flush_overflow() noexcept {
    std::size_t sent = 0;
    while (sent < overflow_size_ && released_->push(std::move(overflow_[sent])))
        ++sent;
    if (sent == 0)
        return;
    for (std::size_t i = sent; i < overflow_size_; ++i)
        overflow_[i - sent] = overflow_[i];
    overflow_size_ -= sent;
}

// Copies just the occupied entries and empties the list.
std::vector<void*> MountingAudioPeer::take_overflow() {
    std::vector<void*> handles(overflow_.begin(),
                               overflow_.begin() + static_cast<std::ptrdiff_t>(overflow_size_));
    overflow_size_ = 0;
    return handles;
}

void MountingAudioPeer::process(AudioRenderer& renderer) noexcept {
    // Flushed first, so handles from earlier blocks reach the control thread before this block's.
    flush_overflow();
    PluginCommand command;
    while (commands_->pop(command)) {
        switch (command.kind) {
            case PluginCommand::Kind::MountPlugin:
            case PluginCommand::Kind::UnmountPlugin: {
                PluginSlot* slot = renderer.find_plugin_slot(
                    command.is_channel, command.strip_index, command.slot_index);
                if (slot == nullptr)
                    break;
                const bool mount = command.kind == PluginCommand::Kind::MountPlugin;
                // Unmount swaps in nullptr; the slot's previous handle goes back through release,
                // which ignores the nullptr of a slot that was empty.
                release(slot->exchange_plugin_handle(mount ? command.handle : nullptr));
                break;
            }
            case PluginCommand::Kind::UpdateSlotLayout:
                if (command.layout)
                    apply_layout(renderer, *command.layout);
                break;
        }
        // Dropping the layout here only retires it.
        command.layout.reset();
    }
}

// A linear search over a fixed table, so tallying a layout allocates nothing on the audio thread.
void MountingAudioPeer::add_count(void* handle, int delta) noexcept {
    for (std::size_t i = 0; i < counts_size_; ++i) {
        if (counts_[i].handle == handle) {
            counts_[i].count += delta;
            return;
        }
    }
    if (counts_size_ < counts_.size())
        counts_[counts_size_++] = {handle, delta};
}

void MountingAudioPeer::apply_layout(AudioRenderer& renderer, const SlotLayout& layout) noexcept {
    counts_size_ = 0;
    // The last strip index, kChannelStripCount, is the master strip, matching SlotLayout's order:
    // master slot 2 is entry 16 * 4 + 2 = 66.
    for (std::size_t strip = 0; strip <= kChannelStripCount; ++strip) {
        const bool is_channel = strip < kChannelStripCount;
        for (std::size_t slot_index = 0; slot_index < kSlotsPerStrip; ++slot_index) {
            const SlotLayoutEntry& entry = layout[strip * kSlotsPerStrip + slot_index];
            PluginSlot* slot = renderer.find_plugin_slot(is_channel, strip, slot_index);
            slot->set_bypassed(entry.bypassed);
            if (entry.handle != nullptr)
                add_count(entry.handle, 1);
            if (void* old = slot->exchange_plugin_handle(entry.handle))
                add_count(old, -1);
        }
    }
    // A handle that only moved counts 0; one that left the layout counts -1.
    for (std::size_t i = 0; i < counts_size_; ++i) {
        // New handles count +1 and stay in their slots; only a handle at -1 is given back.
        if (counts_[i].count == -1)
            release(counts_[i].handle);
    }
    counts_size_ = 0;
}

// The peer from make_audio_peer shares both rings: commands flow to the audio thread, handles flow
// back.
MountingCoordinator::MountingCoordinator(Collector& collector)
    : commands_(make_shared_object<PluginCommandRing>(collector, kPluginRingCapacity)),
      released_(make_shared_object<ReleasedHandleRing>(collector, kPluginRingCapacity)) {}

void MountingCoordinator::retry_pending() {
    while (!pending_.empty() && commands_->push(std::move(pending_.front())))
        pending_.pop_front();
}

// A new command never overtakes one still pending, so commands reach the audio thread in send
// order.
void MountingCoordinator::send(PluginCommand command) {
    retry_pending();
    if (!pending_.empty() || !commands_->push(std::move(command)))
        pending_.push_back(std::move(command));
}

// Salvaged handles come first, then whatever the ring holds now.
std::vector<void*> MountingCoordinator::take_released() {
    std::vector<void*> handles = std::move(salvaged_);
    salvaged_.clear();
    void* handle = nullptr;
    while (released_->pop(handle))
        handles.push_back(handle);
    return handles;
}

// Ring commands were sent before pending ones, so they come first; requeue passes them back
// through send in that order.
std::deque<PluginCommand> MountingCoordinator::take_unapplied() {
    std::deque<PluginCommand> commands;
    PluginCommand command;
    while (commands_->pop(command))
        commands.push_back(std::move(command));
    for (PluginCommand& waiting : pending_)
        commands.push_back(std::move(waiting));
    pending_.clear();
    return commands;
}

void MountingCoordinator::requeue(std::deque<PluginCommand> commands) {
    for (PluginCommand& command : commands)
        send(std::move(command));
}

// Appended behind earlier salvaged handles.
void MountingCoordinator::add_released(std::vector<void*> handles) {
    salvaged_.insert(salvaged_.end(), handles.begin(), handles.end());
}

}  // namespace tolvik
