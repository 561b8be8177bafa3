/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include "audio_callback.h"

struct TolvikAudioEngine;

namespace quorvin::marnic {

class AudioPluginLoader;
class ProjectViewModel;

// The device's callbacks as the application wires them: a device that starts
// prepares the plug-ins and the engine and tells the project its latencies; its
// blocks go to the engine; a device that stops stops the engine. The three
// objects must outlive the callback.
AudioCallback make_engine_audio_callback(AudioPluginLoader& loader, TolvikAudioEngine& engine,
                                         ProjectViewModel& project);

}  // namespace quorvin::marnic
