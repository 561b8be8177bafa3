/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/ids.h"

namespace dovren {

// Fixed number of positions in each effect chain. Track chains, the master chain and the loader's
// check that a stored chain has exactly this many entries all use this one value.
inline constexpr std::size_t kPluginSlotsPerChain = 4;

// An effect chain: ids of mounted slots, position 0 first.
using PluginSlots = std::array<std::optional<PluginSlotId>, kPluginSlotsPerChain>;

// Returns a chain with every position empty, since each optional is value-initialised to nullopt.
// It is used for new projects and for files that store no chain.
inline PluginSlots default_plugin_slots() {
    return {};
}

// One effect mounted in one position of a chain.
class PluginSlot {
public:
    PluginSlot(PluginSlotId id, std::string plugin_description_id, std::string plugin_name,
               std::vector<std::uint8_t> plugin_state)
        : id_(id),
          plugin_description_id_(std::move(plugin_description_id)),
          plugin_name_(std::move(plugin_name)),
          plugin_state_(std::move(plugin_state)) {}

    PluginSlotId id() const { return id_; }
    std::string_view plugin_description_id() const { return plugin_description_id_; }
    std::string_view plugin_name() const { return plugin_name_; }
    std::span<const std::uint8_t> plugin_state() const { return plugin_state_; }
    // Replaces the stored state with a copy of the given bytes. No reference to the span is kept,
    // so it may point into a buffer that is freed right after the call.
    void set_plugin_state(std::span<const std::uint8_t> state) {
        plugin_state_.assign(state.begin(), state.end());
    }
    bool is_bypassed() const { return is_bypassed_; }
    void set_is_bypassed(bool bypassed) { is_bypassed_ = bypassed; }

    // Compares every field, including the state bytes and the bypass flag, so two slots that
    // differ only in plugin state are unequal.
    friend bool operator==(const PluginSlot&, const PluginSlot&) = default;

private:
    PluginSlotId id_;
    std::string plugin_description_id_;
    std::string plugin_name_;
    std::vector<std::uint8_t> plugin_state_;
    // A slot starts active; the loader sets this from the stored is_bypassed field.
    bool is_bypassed_ = false;
};

}  // namespace dovren
