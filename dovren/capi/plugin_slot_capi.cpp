// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "capi/c_boundary.h"

using dovren::DataSource;
using dovren::MountResult;
using dovren::PluginSlot;
using dovren::PluginSlotId;
using dovren::ProjectController;
using dovren::TrackId;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

// Lets C callers mount, unmount, swap and inspect plugins in the chains of tracks and of the
// master bus. A plugin is addressed either by a signed track id plus a slot index, or by a slot
// id. chain_of turns the signed id into the track-or-master choice that the ProjectController slot
// methods take. with_slot resolves a slot id to a mutable PluginSlot and falls back to a neutral
// value when the id is unknown. dovren_controller_create_plugin_slot_list copies every occupied
// slot of every track, then of the master chain, into a DovrenPluginSlotList that the caller reads
// by index and frees with dovren_plugin_slot_list_release.
struct DovrenPluginSlotList {
    // One occupied slot: which chain it belongs to, where it sits in that chain, and its id.
    struct Entry {
        uint64_t track_id;  // all ones for the master bus
        // The position within the chain, counted from zero. Empty positions before it are counted
        // too.
        uint64_t slot_index;
        uint64_t slot_id;
    };
    std::vector<Entry> entries;
};

namespace {

// A signed track id: negative selects the master bus.
struct Chain {
    // False selects the master bus, and track_id is then TrackId(0).
    bool is_track;
    TrackId track_id;
};

// TrackId::from_signed gives nothing for a negative id, as the comment above states. So -1 becomes
// the master chain, and any id that from_signed accepts becomes that track.
Chain chain_of(int64_t track_id) {
    if (auto id = TrackId::from_signed(track_id)) {
        return {true, *id};
    }
    return {false, TrackId(0)};
}

// Runs f on the slot with this id and returns its result. An id the slot store does not know
// returns neutral, and neutral is also the fallback handed to with_controller.
template <class R, class F>
R with_slot(DovrenController* controller, uint64_t slot_id, R neutral, F&& f) {
    return with_controller(controller, neutral, [&](ProjectController& p) -> R {
        auto slot = p.slots_mut().get_plugin_slot_mut(PluginSlotId(slot_id));
        return slot ? f(slot->get()) : neutral;
    });
}

}  // namespace

extern "C" {

void dovren_controller_mount_plugin(DovrenController* controller, int64_t track_id,
                                    uint64_t slot_index, const char* plugin_description_id,
                                    const char* plugin_name, const uint8_t* state,
                                    uint64_t state_length, uint64_t* out_new_slot_id,
                                    uint64_t* out_replaced_slot_id) {
    with_controller_void(controller, [&](ProjectController& p) {
        // Both strings must pass utf8_arg. If either fails, nothing is mounted and neither
        // out-parameter is written.
        auto description = dovren::capi::utf8_arg(plugin_description_id);
        auto name = dovren::capi::utf8_arg(plugin_name);
        if (!description || !name) {
            return;
        }
        // Stays default-constructed when state is null with a nonzero length. Mounting is then
        // skipped and the out-ids are taken from this default.
        MountResult result;
        // A null state is accepted only with length zero, which mounts with empty state bytes.
        if (state != nullptr || state_length == 0) {
            std::vector<uint8_t> bytes;
            if (state_length > 0) {
                // The bytes are copied into the vector, so the caller's buffer is not needed after
                // this call.
                bytes.assign(state, state + state_length);
            }
            const Chain chain = chain_of(track_id);
            result = p.slots_mut().mount_plugin(chain.is_track, chain.track_id, slot_index,
                                                std::move(*description), std::move(*name),
                                                std::move(bytes));
        }
        uint64_t new_id = dovren::kAbsentId;
        uint64_t replaced_id = dovren::kAbsentId;
        // On failure both ids stay kAbsentId. On success the replaced id is filled only when
        // result.replaced is set.
        if (result.kind != MountResult::Kind::Failed) {
            new_id = result.new_id.get();
            if (result.replaced) {
                replaced_id = result.replaced->id().get();
            }
        }
        // Both out-pointers are optional. Each one is written whenever the strings were valid,
        // even if mounting failed.
        if (out_new_slot_id != nullptr) {
            *out_new_slot_id = new_id;
        }
        if (out_replaced_slot_id != nullptr) {
            *out_replaced_slot_id = replaced_id;
        }
    });
}

void dovren_controller_unmount_plugin(DovrenController* controller, int64_t track_id,
                                      uint64_t slot_index, uint64_t* out_removed_slot_id) {
    with_controller_void(controller, [&](ProjectController& p) {
        const Chain chain = chain_of(track_id);
        // An empty answer from unmount_plugin writes kAbsentId to the out-parameter.
        auto removed = p.slots_mut().unmount_plugin(chain.is_track, chain.track_id, slot_index);
        if (out_removed_slot_id != nullptr) {
            *out_removed_slot_id = removed ? removed->get() : dovren::kAbsentId;
        }
    });
}

void dovren_controller_swap_plugins(DovrenController* controller, int64_t track_id_a,
                                    uint64_t slot_index_a, int64_t track_id_b,
                                    uint64_t slot_index_b) {
    with_controller_void(controller, [&](ProjectController& p) {
        const Chain a = chain_of(track_id_a);
        const Chain b = chain_of(track_id_b);
        // The two positions may be in different chains, for example track 2 slot 0 with master
        // slot 1, where track_id_b is -1.
        p.slots_mut().swap_plugins(a.is_track, a.track_id, slot_index_a, b.is_track, b.track_id,
                                   slot_index_b);
    });
}

uint64_t dovren_controller_get_plugin_slot_id(DovrenController* controller, int64_t track_id,
                                              uint64_t slot_index) {
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        const Chain chain = chain_of(track_id);
        // The lookup reads the data source, not slots_mut, so this query uses no mutable access.
        return dovren::capi::id_or_absent(
            p.data_source().get_plugin_slot_id(chain.is_track, chain.track_id, slot_index));
    });
}

char* dovren_controller_copy_plugin_description_id(DovrenController* controller, uint64_t slot_id) {
    char* text = with_slot(controller, slot_id, static_cast<char*>(nullptr), [](PluginSlot& s) {
        return dovren::capi::owned_c_string(s.plugin_description_id());
    });
    // An unknown slot id gets a string built from an empty value instead of a null pointer.
    return text != nullptr ? text : dovren::capi::owned_c_string({});
}

char* dovren_controller_copy_plugin_name(DovrenController* controller, uint64_t slot_id) {
    char* text = with_slot(controller, slot_id, static_cast<char*>(nullptr), [](PluginSlot& s) {
        return dovren::capi::owned_c_string(s.plugin_name());
    });
    return text != nullptr ? text : dovren::capi::owned_c_string({});
}

int64_t dovren_controller_get_plugin_state_size(DovrenController* controller, uint64_t slot_id) {
    // -1 marks an unknown slot, so a real empty state of size 0 can still be told apart from it.
    return with_slot(controller, slot_id, int64_t{-1},
                     [](PluginSlot& s) { return static_cast<int64_t>(s.plugin_state().size()); });
}

bool dovren_controller_copy_plugin_state(DovrenController* controller, uint64_t slot_id,
                                         uint64_t length, uint8_t* destination) {
    return with_slot(controller, slot_id, false, [&](PluginSlot& s) {
        auto state = s.plugin_state();
        // length must equal the size from dovren_controller_get_plugin_state_size. A mismatch
        // copies nothing and answers false. A null destination is allowed only when the state is
        // empty.
        if (length != state.size() || (destination == nullptr && length > 0)) {
            return false;
        }
        if (length > 0) {
            std::memcpy(destination, state.data(), state.size());
        }
        return true;
    });
}

void dovren_controller_set_plugin_state(DovrenController* controller, uint64_t slot_id,
                                        const uint8_t* bytes, uint64_t length) {
    // Checked before the lookup, so a null buffer with a nonzero length never reaches std::span. A
    // length of 0 sets an empty span whatever bytes points to.
    if (bytes == nullptr && length > 0) {
        return;
    }
    // The bool result exists only to satisfy with_slot's return type. An unknown slot id is
    // silently ignored.
    with_slot(controller, slot_id, false, [&](PluginSlot& s) {
        s.set_plugin_state(length > 0 ? std::span<const uint8_t>(bytes, length)
                                      : std::span<const uint8_t>());
        return true;
    });
}

bool dovren_controller_get_is_plugin_bypassed(DovrenController* controller, uint64_t slot_id) {
    return with_slot(controller, slot_id, false, [](PluginSlot& s) { return s.is_bypassed(); });
}

void dovren_controller_set_is_plugin_bypassed(DovrenController* controller, uint64_t slot_id,
                                              bool bypassed) {
    with_slot(controller, slot_id, false, [&](PluginSlot& s) {
        s.set_is_bypassed(bypassed);
        return true;
    });
}

DovrenPluginSlotList* dovren_controller_create_plugin_slot_list(DovrenController* controller) {
    return with_controller(
        controller, static_cast<DovrenPluginSlotList*>(nullptr), [](ProjectController& p) {
            auto list = std::make_unique<DovrenPluginSlotList>();
            const DataSource& ds = p.data_source();
            auto add_chain = [&](uint64_t track_id, const dovren::PluginSlots& chain) {
                for (uint64_t i = 0; i < chain.size(); ++i) {
                    // Positions that hold no plugin are skipped, but i still counts them, so
                    // slot_index keeps the real position in the chain.
                    if (chain[i]) {
                        list->entries.push_back({track_id, i, chain[i]->get()});
                    }
                }
            };
            // Tracks come in the order ds.tracks() iterates them. The master chain is added last,
            // with kAbsentId as its track id.
            for (const auto& [id, track] : ds.tracks()) {
                add_chain(id.get(), track.plugin_slots());
            }
            add_chain(dovren::kAbsentId, ds.project().master_plugin_slots());
            return list.release();
        });
}

uint64_t dovren_plugin_slot_list_get_size(const DovrenPluginSlotList* list) {
    return list == nullptr ? 0 : list->entries.size();
}

uint64_t dovren_plugin_slot_list_get_slot_id_at_index(const DovrenPluginSlotList* list,
                                                      uint64_t index) {
    // The three getters share this guard: a null list or an out-of-range index answers kAbsentId.
    // For the track getter that is also the master-bus marker, so callers must check the index
    // against get_size to tell the two cases apart.
    if (list == nullptr || index >= list->entries.size()) {
        return dovren::kAbsentId;
    }
    return list->entries[index].slot_id;
}

uint64_t dovren_plugin_slot_list_get_track_id_at_index(const DovrenPluginSlotList* list,
                                                       uint64_t index) {
    if (list == nullptr || index >= list->entries.size()) {
        return dovren::kAbsentId;
    }
    return list->entries[index].track_id;
}

uint64_t dovren_plugin_slot_list_get_slot_index_at_index(const DovrenPluginSlotList* list,
                                                         uint64_t index) {
    if (list == nullptr || index >= list->entries.size()) {
        return dovren::kAbsentId;
    }
    return list->entries[index].slot_index;
}

void dovren_plugin_slot_list_release(DovrenPluginSlotList* list) {
    delete list;
}

}  // extern "C"
