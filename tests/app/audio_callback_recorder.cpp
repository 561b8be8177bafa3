// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_callback_recorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <sstream>

using quorvin::marnic::AudioCallback;

// Four lambdas capturing this are handed over in the order prepare, process, stop, error; each
// writes into this recorder's members, which is why the recorder must outlive whatever holds the
// callback.
AudioCallback AudioCallbackRecorder::MakeCallback() {
    return AudioCallback(
        [this](double sampleRate, int bufferSize, int inputs, int outputs, int inputLatency,
               int outputLatency) {
            // One Prepare is appended per call, in call order, so tests can check the count and
            // read the latest with back().
            prepares.push_back(
                {sampleRate, bufferSize, inputs, outputs, inputLatency, outputLatency});
        },
        [this](const float* const*, int inputs, float* const*, int outputs, int frames) {
            // The audio thread only stores plain ints into atomics; blocks is bumped last, so once
            // WaitForBlock sees the new count, these fields come from that block or a later one.
            lastBlockFrames.store(frames);
            lastBlockInputs.store(inputs);
            lastBlockOutputs.store(outputs);
            blocks.fetch_add(1);
        },
        [this] { ++stops; }, [this](const std::string& message) { errors.push_back(message); });
}

// Takes the count at entry, then polls every 5 ms. It processes Qt events between polls so that
// work queued to the main thread still runs, and returns false after 10000 ms with no new block.
bool AudioCallbackRecorder::WaitForBlock() {
    const int before = blocks.load();
    const QDeadlineTimer deadline(10000);
    while (blocks.load() == before) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// With sampleRate 44100.0 and bufferSize 256, the default stream formatting gives "sample rate:
// 44100, buffer size: 256", the same as the connection's line.
std::string StartLine(const std::string& deviceName,
                      const AudioCallbackRecorder::Prepare& prepare) {
    std::ostringstream line;
    line << "[INFO] audio device will start: " << deviceName
         << ", sample rate: " << prepare.sampleRate << ", buffer size: " << prepare.bufferSize
         << ", inputs channels: " << prepare.inputs << " with latency " << prepare.inputLatency
         << ", output channels: " << prepare.outputs << " with latency " << prepare.outputLatency;
    return line.str();
}

std::vector<std::string> DeviceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // rfind with position 0 only matches at the start, so this is a starts-with test.
        if (line.rfind("[INFO] audio device", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}
