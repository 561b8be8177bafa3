// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_audio_callback.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "effect_host.h"
#include "process_plugin.h"
#include "session.h"
#include "tolvik.h"

namespace quorvin::marnic {

// The engine pointer is read once here and copied into each lambda; the session and effect host
// are captured by reference.
AudioCallback make_engine_audio_callback(morvane::session::Session& session,
                                         morvane::session::EffectHost& effects) {
    TolvikAudioEngine* const handle = &session.Engine();
    return AudioCallback(
        [&effects, handle, &session](double sample_rate, int buffer_size, int inputs, int outputs,
                                     int input_latency, int output_latency) {
            // Runs when a device opens: the effect host learns the rate, output count and block
            // size before the engine is prepared.
            effects.PrepareForDevice(sample_rate, outputs, buffer_size);
            // Both engine hooks, plugin_latency here and process_plugin below, are installed while
            // the device opens, before it delivers its first block.
            tolvik_audio_engine_set_plugin_latency_callback(handle, &plugin_latency);
            tolvik_audio_engine_prepare_audio_io(
                handle, static_cast<std::uint32_t>(buffer_size), static_cast<std::uint32_t>(inputs),
                static_cast<std::uint32_t>(outputs), &process_plugin, sample_rate);
            // On the device's thread: the window learns of it on its own tick.
            session.SetDeviceLatencies(input_latency, output_latency);
            session.SetDeviceOpen(true);
        },
        [handle](const float* const* input, int inputs, float* const* output, int outputs,
                 int frames) {
            // Runs per block on the device's thread and touches only the engine; the counts are
            // widened to size_t for its interface.
            tolvik_audio_engine_process_audio_io(handle, input, static_cast<std::size_t>(inputs),
                                                 output, static_cast<std::size_t>(outputs),
                                                 static_cast<std::size_t>(frames));
        },
        [handle, &session] {
            // Mirrors the start: the engine stops its I/O before the session is told the device is
            // closed.
            tolvik_audio_engine_stop_audio_io(handle);
            session.SetDeviceOpen(false);
        },
        [](const std::string&) {},
        [&session](int dropouts, int frames) { session.NoteDropouts(dropouts, frames); });
}

}  // namespace quorvin::marnic
