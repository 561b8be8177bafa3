/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "audio_callback.h"

// Builds an AudioCallback whose callables record what the device layer did.
// Prepare, stop and error come on the main thread; blocks on the audio thread
// are only counted, without allocating or locking there.
class AudioCallbackRecorder {
public:
    struct Prepare {
        double sampleRate;
        int bufferSize;
        int inputs;
        int outputs;
        int inputLatency;
        int outputLatency;
    };

    // The recorder must outlive the connection the callback is moved into.
    quorvin::marnic::AudioCallback MakeCallback();

    // Spins Qt's event loop until a block arrives after this call (10 s at most).
    bool WaitForBlock();

    std::vector<Prepare> prepares;
    int stops = 0;
    std::vector<std::string> errors;
    std::atomic<int> blocks{0};
    std::atomic<int> lastBlockFrames{0};
    std::atomic<int> lastBlockInputs{-1};
    std::atomic<int> lastBlockOutputs{-1};
};

// The about-to-start line the connection must write for a prepare call.
std::string StartLine(const std::string& deviceName, const AudioCallbackRecorder::Prepare& prepare);

// The lines of `text` that the audio connection writes about the device.
std::vector<std::string> DeviceLines(const std::string& text);
