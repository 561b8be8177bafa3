/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "abstract_plugin_instance.h"
#include "audio_plugin_parameter.h"

namespace quorvin::marnic {

class BundledEffectEditor;

// Where every built-in effect's editor comes from.
inline constexpr const char* kBundledEffectEditorQmlUrl =
    "qrc:/BundledEffects/BundledEffectEditor.qml";

// The common part of the built-in effects: a fixed list of parameters whose
// values are the state, and the generic parameter editor.
class BundledEffectInstance : public AbstractPluginInstance {
public:
    explicit BundledEffectInstance(std::vector<AudioPluginParameter> parameters);
    ~BundledEffectInstance() override;

    // Each parameter's value as a little-endian IEEE-754 double, in parameter order.
    std::vector<uint8_t> GetPluginState() const override;
    // Values are clamped to their parameter's range; a length that is not a
    // multiple of 8 is ignored entirely.
    void SetPluginState(const std::vector<uint8_t>& state) override;
    bool HasPluginStateChanged() const override { return stateChanged_; }
    void ResetPluginStateChangeFlag() override { stateChanged_ = false; }

    bool IsShowingEditor() override;
    void ShowEditor() override;
    void CloseEditor() override;

    void Release() override {}

    virtual std::unique_ptr<BundledEffectEditor> CreateEditor() = 0;
    // Pushes the parameters' current values into the DSP object.
    virtual void UpdateParameters() = 0;

    std::vector<AudioPluginParameter>& GetParameters() { return parameters_; }
    const std::vector<AudioPluginParameter>& GetParameters() const { return parameters_; }

protected:
    double ParameterValue(std::size_t index) const { return parameters_[index].GetCurrentValue(); }
    // First thing in Process: values changed on the main thread (editor, restored
    // state) reach the DSP object here, on the audio thread, between blocks,
    // instead of being written into it while it processes.
    void ApplyChangedParameters() {
        if (parametersChanged_.exchange(false, std::memory_order_acquire))
            UpdateParameters();
    }

private:
    void MarkParametersChanged() { parametersChanged_.store(true, std::memory_order_release); }

    std::vector<AudioPluginParameter> parameters_;
    std::atomic<bool> parametersChanged_{false};
    bool stateChanged_ = false;
    std::unique_ptr<BundledEffectEditor> editor_;
};

}  // namespace quorvin::marnic
