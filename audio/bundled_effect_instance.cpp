// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundled_effect_instance.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "bundled_effect_editor.h"

namespace quorvin::marnic {

BundledEffectInstance::BundledEffectInstance(std::vector<AudioPluginParameter> parameters)
    : parameters_(std::move(parameters)) {}

BundledEffectInstance::~BundledEffectInstance() = default;

std::vector<uint8_t> BundledEffectInstance::GetPluginState() const {
    std::vector<uint8_t> state;
    // Eight bytes per parameter.
    state.reserve(parameters_.size() * 8);
    for (const auto& parameter : parameters_) {
        // The double's bits are written low byte first, so the layout does not depend on the host;
        // 1.0 becomes 00 00 00 00 00 00 F0 3F.
        const auto bits = std::bit_cast<uint64_t>(parameter.GetCurrentValue());
        for (int byte = 0; byte < 8; ++byte)
            state.push_back(static_cast<uint8_t>(bits >> (8 * byte)));
    }
    return state;
}

void BundledEffectInstance::SetPluginState(const std::vector<uint8_t>& state) {
    if (state.size() % 8 != 0)
        return;
    // A shorter state sets only the leading parameters, and extra bytes beyond the list are
    // ignored.
    const std::size_t count = std::min(parameters_.size(), state.size() / 8);
    for (std::size_t i = 0; i < count; ++i) {
        uint64_t bits = 0;
        for (int byte = 0; byte < 8; ++byte)
            bits |= static_cast<uint64_t>(state[8 * i + byte]) << (8 * byte);
        parameters_[i].SetCurrentValueClamped(std::bit_cast<double>(bits));
    }
    // Only the audio-thread flag is raised; stateChanged_ stays as it was, since a restore is not
    // an edit.
    MarkParametersChanged();
}

bool BundledEffectInstance::IsShowingEditor() {
    if (!editor_)
        return false;
    // A window the user closed is only flagged, so its editor is destroyed here, outside its close
    // event.
    if (editor_->IsClosedByUser()) {
        editor_.reset();
        return false;
    }
    return true;
}

void BundledEffectInstance::ShowEditor() {
    // Any open editor is destroyed first, closing its window, before the new one is made.
    editor_.reset();
    auto editor = CreateEditor();
    if (!editor)
        return;
    // Edits from the editor both reach the DSP object and mark the state as changed for the host.
    editor->SetParameterUpdateCallback([this] {
        MarkParametersChanged();
        stateChanged_ = true;
    });
    editor_ = std::move(editor);
}

void BundledEffectInstance::CloseEditor() {
    editor_.reset();
}

}  // namespace quorvin::marnic
