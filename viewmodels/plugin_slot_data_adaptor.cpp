// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_slot_data_adaptor.h"

#include <array>
#include <cstdint>
#include <utility>

#include "abstract_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"

namespace quorvin::marnic {

namespace {

// kNoSlot is the all-ones id. Every list treats an id equal to it as an empty slot, whether it
// came from the fill or from the controller.
constexpr int kSlotCount = 4;
constexpr std::uint64_t kNoSlot = ~std::uint64_t{0};

// Slot ids of the strip, slot 0 first; kNoSlot for an empty slot.
std::array<std::uint64_t, kSlotCount> slot_ids(const PluginSlotDataAdaptor& adaptor) {
    // Without a project all four ids stay kNoSlot, so each list keeps its default.
    std::array<std::uint64_t, kSlotCount> ids;
    ids.fill(kNoSlot);
    if (ProjectViewModel* project = adaptor.GetProject()) {
        for (int i = 0; i < kSlotCount; ++i) {
            ids[static_cast<std::size_t>(i)] = dovren_controller_get_plugin_slot_id(
                &project->GetDataModelController(), adaptor.GetTrackIdForPluginSlot(),
                static_cast<std::uint64_t>(i));
        }
    }
    return ids;
}

// An empty slot gives null without asking the loader. Otherwise the loader decides, and it can
// return null for a slot whose plug-in is not loaded.
AbstractPluginInstance* loaded(const ProjectViewModel& project, std::uint64_t slot_id) {
    return slot_id == kNoSlot ? nullptr : project.GetPluginLoader().GetLoadedPlugin(slot_id);
}

}  // namespace

// A slot is ready when the loader holds an instance for it; empty slots and a missing project give
// false.
QList<bool> PluginSlotDataAdaptor::GetFxSlotReadyList() const {
    QList<bool> list(kSlotCount, false);
    ProjectViewModel* project = GetProject();
    const auto ids = slot_ids(*this);
    for (int i = 0; i < kSlotCount && project != nullptr; ++i) {
        list[i] = loaded(*project, ids[static_cast<std::size_t>(i)]) != nullptr;
    }
    return list;
}

QStringList PluginSlotDataAdaptor::GetFxSlotNameList() const {
    QStringList list(kSlotCount, QString());
    ProjectViewModel* project = GetProject();
    const auto ids = slot_ids(*this);
    for (int i = 0; i < kSlotCount && project != nullptr; ++i) {
        const std::uint64_t id = ids[static_cast<std::size_t>(i)];
        if (id == kNoSlot)
            continue;
        // The copied name is passed along with dovren_c_string_release to the helper that builds
        // the QString.
        list[i] = q_string_from_owning_c_string(
            dovren_controller_copy_plugin_name(&project->GetDataModelController(), id),
            &dovren_c_string_release);
    }
    return list;
}

QList<bool> PluginSlotDataAdaptor::GetFxSlotBypassList() const {
    // Empty slots, and all slots without a project, read as bypassed.
    QList<bool> list(kSlotCount, true);
    ProjectViewModel* project = GetProject();
    const auto ids = slot_ids(*this);
    for (int i = 0; i < kSlotCount && project != nullptr; ++i) {
        const std::uint64_t id = ids[static_cast<std::size_t>(i)];
        if (id != kNoSlot)
            list[i] =
                dovren_controller_get_is_plugin_bypassed(&project->GetDataModelController(), id);
    }
    return list;
}

// Only a loaded instance can report an open editor; every other slot reads false.
QList<bool> PluginSlotDataAdaptor::GetFxSlotEditorStateList() const {
    QList<bool> list(kSlotCount, false);
    ProjectViewModel* project = GetProject();
    const auto ids = slot_ids(*this);
    for (int i = 0; i < kSlotCount && project != nullptr; ++i) {
        if (AbstractPluginInstance* instance = loaded(*project, ids[static_cast<std::size_t>(i)])) {
            list[i] = instance->IsShowingEditor();
        }
    }
    return list;
}

// A full refresh for when slot contents change. The baselines are reset to what is now announced,
// so the next tick compares against them. All four signals fire without any comparison.
void PluginSlotDataAdaptor::UpdateFxSlots() {
    shownBypass_ = GetFxSlotBypassList();
    shownEditorState_ = GetFxSlotEditorStateList();
    Q_EMIT fxSlotReadyListChanged();
    Q_EMIT fxSlotNameListChanged();
    Q_EMIT fxSlotBypassListChanged();
    Q_EMIT fxSlotEditorStateListChanged();
}

// Only bypass and editor state are polled. The ready and name lists change only through
// UpdateFxSlots. Each poll asks the controller and the loader again.
void PluginSlotDataAdaptor::UpdateFxSlotStates() {
    // Called on every tick: a slot row at rest must not re-evaluate its bindings.
    QList<bool> bypass = GetFxSlotBypassList();
    if (bypass != shownBypass_) {
        shownBypass_ = std::move(bypass);
        Q_EMIT fxSlotBypassListChanged();
    }
    QList<bool> editors = GetFxSlotEditorStateList();
    if (editors != shownEditorState_) {
        shownEditorState_ = std::move(editors);
        Q_EMIT fxSlotEditorStateListChanged();
    }
}

}  // namespace quorvin::marnic
