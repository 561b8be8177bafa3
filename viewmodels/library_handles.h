/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>

#include "dovren.h"
#include "tolvik.h"

namespace quorvin::marnic {

// Owning handles for the libraries' C objects the application layer creates.
struct EngineDeleter {
    // Each deleter calls the library's own release or destroy function. unique_ptr never calls a
    // deleter for a null pointer, so an empty handle frees nothing.
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};
struct ControllerDeleter {
    // The controller is destroyed rather than released, as the controller library asks.
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};
struct UpdatesDeleter {
    // The update list and a single update each have their own release function, so one handle type
    // is used for each.
    void operator()(TolvikAudioEngineUpdates* updates) const {
        tolvik_audio_engine_updates_release(updates);
    }
};
struct UpdateDeleter {
    void operator()(TolvikAudioEngineUpdate* update) const {
        tolvik_audio_engine_update_release(update);
    }
};

using EngineHandle = std::unique_ptr<TolvikAudioEngine, EngineDeleter>;
using ControllerHandle = std::unique_ptr<DovrenController, ControllerDeleter>;
using EngineUpdatesHandle = std::unique_ptr<TolvikAudioEngineUpdates, UpdatesDeleter>;
using EngineUpdateHandle = std::unique_ptr<TolvikAudioEngineUpdate, UpdateDeleter>;

}  // namespace quorvin::marnic
