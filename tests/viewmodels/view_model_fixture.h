/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "dovren.h"
#include "process_plugin.h"
#include "project_view_model.h"
#include "tolvik.h"

namespace quorvin::marnic::test {

// The application object the view models are connected to; made by the test main.
Application& application();

// A 16-bit mono WAV at 44.1 kHz of the samples (full scale 1); answers its path.
inline std::string write_mono_wav(const QString& path, const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path.toStdString();
}

// A 16-bit mono WAV of `frames` frames at 44100 Hz whose every sample is
// `amplitude` (a steady level is easy to find again in the mix).
std::string write_level_wav(const QString& path, std::size_t frames, double amplitude);

struct EngineDeleter {
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};
struct ControllerDeleter {
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};

// A real engine, controller, scanner and loader behind a ProjectViewModel. The
// "device" is the test itself: it prepares the engine and renders blocks.
class ViewModelTest : public ::testing::Test {
protected:
    ViewModelTest()
        : engine(tolvik_audio_engine_create()),
          controller(dovren_controller_create()),
          scanner((dir.path() + QStringLiteral("/known_plugins.xml")).toStdString()),
          project(std::make_unique<ProjectViewModel>(application(), *controller, *engine, scanner,
                                                     loader)) {
        // Every test starts from one armed track, as a user's first take would.
        if (dovren_controller_get_number_of_tracks(controller.get()) == 0) {
            dovren_controller_add_track(controller.get(), 0);
        }
        dovren_controller_arm_track_for_recording(controller.get(), TrackId(0));
    }

    ~ViewModelTest() override {
        project.reset();
        controller.reset();
        engine.reset();
    }

    // As the audio callback does when a device starts: 2 in, 2 out, 256 frames.
    void Prepare(std::uint32_t inputs = 2) {
        loader.PrepareAllPluginsForPlayback(44100.0, 2, 256);
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, inputs, 2, &process_plugin,
                                             44100.0);
        project->SetAudioDeviceOpen(true);
    }

    // Renders `blocks` device blocks with every input sample at `input`; answers the
    // largest output sample seen.
    float Render(int blocks, float input = 0.0f) {
        std::vector<float> in_l(256, input), in_r(256, input), out_l(256), out_r(256);
        const float* in[] = {in_l.data(), in_r.data()};
        float* out[] = {out_l.data(), out_r.data()};
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            tolvik_audio_engine_process_audio_io(engine.get(), in, 2, out, 2, 256);
            for (float s : out_l)
                peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }

    // Runs the tick (and the event loop) until `done` or 20 s.
    bool TickUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            project->Update();
            QCoreApplication::processEvents();
            if (done())
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    std::uint64_t TrackId(std::uint64_t index) const {
        return dovren_controller_get_track_id_at_index(controller.get(), index);
    }

    QTemporaryDir dir;
    std::unique_ptr<TolvikAudioEngine, EngineDeleter> engine;
    std::unique_ptr<DovrenController, ControllerDeleter> controller;
    AudioPluginScanner scanner;
    AudioPluginLoader loader;
    std::unique_ptr<ProjectViewModel> project;
};

}  // namespace quorvin::marnic::test
