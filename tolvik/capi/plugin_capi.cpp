// SPDX-License-Identifier: GPL-3.0-or-later
// Plug-in slots.
#include <vector>

#include "capi/c_boundary.h"
#include "capi/handles.h"

using tolvik::capi::guarded_void;

extern "C" {

void tolvik_audio_engine_mount_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                              size_t slot_index, void* handle) {
    // Every slot call forwards its strip and slot indices as given. The only check made here is
    // for a null engine.
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_mount_plugin_at_slot",
                 [&] { engine->engine.mount_plugin_at_slot(strip_index, slot_index, handle); });
}

void tolvik_audio_engine_bypass_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                               size_t slot_index, bool bypassed) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_bypass_plugin_at_slot",
                 [&] { engine->engine.bypass_plugin_at_slot(strip_index, slot_index, bypassed); });
}

void tolvik_audio_engine_unmount_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                                size_t slot_index) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_unmount_plugin_at_slot",
                 [&] { engine->engine.unmount_plugin_at_slot(strip_index, slot_index); });
}

void tolvik_audio_engine_unmount_all_plugins(TolvikAudioEngine* engine) {
    if (engine == nullptr)
        return;
    guarded_void("tolvik_audio_engine_unmount_all_plugins",
                 [&] { engine->engine.unmount_all_plugins(); });
}

void tolvik_audio_engine_update_plugin_slot_layout(TolvikAudioEngine* engine,
                                                   const TolvikPluginSlotEntry* entries,
                                                   size_t count) {
    // At least kLayoutSlotCount entries are needed. With fewer, the layout is left unchanged, and
    // entries beyond that count are ignored.
    if (engine == nullptr || entries == nullptr || count < tolvik::kLayoutSlotCount)
        return;
    guarded_void("tolvik_audio_engine_update_plugin_slot_layout", [&] {
        // The layout passed to the engine always holds exactly kLayoutSlotCount entries. Each one
        // copies its handle and bypass flag.
        std::vector<tolvik::SlotLayoutEntry> layout(tolvik::kLayoutSlotCount);
        for (std::size_t i = 0; i < layout.size(); ++i)
            layout[i] = {entries[i].handle, entries[i].bypassed};
        engine->engine.update_plugin_slot_layout(layout);
    });
}

}  // extern "C"
