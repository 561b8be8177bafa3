/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include "audio_callback.h"

namespace morvane::session {
class EffectHost;
class Session;
}  // namespace morvane::session

namespace quorvin::marnic {

// The device's callbacks as the application wires them: a device that starts
// prepares the effects and the engine and tells the session it is open and its
// latencies (the window learns them on its own tick); its blocks go to the
// engine, the deadlines it misses to the session; a device that stops stops the
// engine. Both objects must outlive the
// callback.
AudioCallback make_engine_audio_callback(morvane::session::Session& session,
                                         morvane::session::EffectHost& effects);

}  // namespace quorvin::marnic
