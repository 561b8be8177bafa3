/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <cstdint>

struct DovrenController;
struct TolvikAudioEngine;

namespace morvane::session {

class EffectLookup;

// Keeps the engine playing what the model holds: the clips as the playback
// sequence, each track's gains (mute and solo included) and which effect sits in
// which slot of which strip. Main thread only; the engine hands everything on to
// its audio thread without waiting.
class EngineSync {
public:
    EngineSync(DovrenController& controller, TolvikAudioEngine& engine, const EffectLookup& effects)
        : controller_(controller), engine_(engine), effects_(effects) {}

    // The gain the engine plays a track at: silent while muted, or while another
    // track is soloed and this one is not.
    static double OutputGain(DovrenController& controller, std::uint64_t track_id);

    // An armed track's input gain, for each of its inputs; nothing for another track.
    void SendInputGain(std::uint64_t track);
    // Every track's output gain, the armed tracks' input gains and the whole slot
    // layout (each track's strip, the master strip last). After tracks were added,
    // moved or deleted, effects mounted or a project opened.
    void SendTrackChannels();
    // The clips as the playback sequence. The take being recorded is left out: its
    // frames are still on their way to its file. Answers where the last clip ends.
    double SendPlaybackSequence();
    // The same, only when an edit changed the clips since the last time; answers
    // whether it did.
    bool SendPlaybackSequenceIfChanged(double& end);

private:
    DovrenController& controller_;
    TolvikAudioEngine& engine_;
    const EffectLookup& effects_;
};

}  // namespace morvane::session
