/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvin::marnic {

class AbstractPluginDescription;

// The host-side face of every effect that can sit in a plug-in slot: a hosted
// plug-in or one of the built-in effects. The engine only ever sees the address
// of such an object and runs it through `process_plugin`.
class AbstractPluginInstance {
public:
    virtual ~AbstractPluginInstance() = default;

    // Null when it is not known what this instance is.
    virtual std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const = 0;
    // Opaque bytes that the project file keeps for the slot.
    virtual std::vector<uint8_t> GetPluginState() const = 0;
    virtual void SetPluginState(const std::vector<uint8_t>& state) = 0;
    // Gives `other` (an instance of the same effect) this instance's settings.
    virtual void CopyPluginStateTo(AbstractPluginInstance& other) const;
    virtual bool HasPluginStateChanged() const = 0;
    virtual void ResetPluginStateChangeFlag() = 0;

    // A window the user closed is only destroyed here, never inside its own close event.
    virtual bool IsShowingEditor() = 0;
    // Opens the editor window, replacing one that is open.
    virtual void ShowEditor() = 0;
    virtual void CloseEditor() = 0;

    // Main thread, never while the audio thread processes this instance.
    virtual void Prepare(double sampleRate, int numChannels, int maximumBlockSize) = 0;
    // Audio thread: `numFrames` frames of `numChannels` interleaved samples, in place.
    virtual void Process(float* buffer, int numChannels, int numFrames) = 0;
    virtual void Reset() = 0;
    // How many frames the output runs behind the input, as of the last Prepare;
    // the engine delays the other tracks by as much.
    virtual int GetLatencySamples() const { return 0; }
    virtual void Release() = 0;
};

}  // namespace quorvin::marnic
