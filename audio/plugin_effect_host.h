/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect_host.h"

namespace quorvin::marnic {

class AbstractPluginInstance;
class AudioPluginLoader;
class AudioPluginScanner;

// Makes the session's effects from the installed plug-ins and the built-ins,
// loads them for their slots and keeps every instance the engine runs alive
// until the engine lets go of it. Main thread only.
class PluginEffectHost : public morvane::session::EffectHost {
public:
    PluginEffectHost(AudioPluginScanner& scanner, AudioPluginLoader& loader)
        : scanner_(scanner), loader_(loader) {}

    void* LoadedEffect(std::uint64_t slot_id) const override;
    morvane::session::EffectCopies MakeCopies(int sample_rate, int channel_count,
                                              int block_size) override;

    void* LoadEffect(std::uint64_t slot_id, const std::string& description_id,
                     const std::vector<std::uint8_t>& state, double sample_rate, int channel_count,
                     int block_size) override;
    void EffectDropped(void* handle) override;
    void UnloadAllEffects() override;
    void PrepareForDevice(double sample_rate, int channel_count, int block_size) override;
    bool AnyStateChanged() const override;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> TakeChangedStates() override;

    // An instance the user interface mounted itself: kept as the session's are.
    void KeepMounted(std::shared_ptr<AbstractPluginInstance> instance);

private:
    AudioPluginScanner& scanner_;
    AudioPluginLoader& loader_;
    // Every instance an engine strip may still run, the replaced ones included
    // until the engine drops them.
    std::vector<std::shared_ptr<AbstractPluginInstance>> mounted_;
};

}  // namespace quorvin::marnic
