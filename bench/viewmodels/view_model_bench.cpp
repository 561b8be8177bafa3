// SPDX-License-Identifier: GPL-3.0-or-later
// The view models' per-tick cost and the cost of opening a large project, with
// the real engine, controller and list models the tracks area keeps connected.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "clip_list_view_model.h"
#include "dovren.h"
#include "juce_event_loop_bridge.h"
#include "process_plugin.h"
#include "project_view_model.h"
#include "tolvik.h"
#include "track_list_view_model.h"
#include "track_view_model.h"

using namespace quorvin::marnic;

namespace {

Application* the_application = nullptr;
QTemporaryDir* the_folder = nullptr;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string write_tone(const QString& name, double seconds) {
    const std::string path = (the_folder->path() + QStringLiteral("/") + name).toStdString();
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> samples(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>((i * 37) % 8000);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

// Everything the application keeps alive around one project.
struct Session {
    Session()
        : engine(tolvik_audio_engine_create(), &tolvik_audio_engine_release),
          controller(dovren_controller_create(), &dovren_controller_destroy),
          scanner((the_folder->path() + QStringLiteral("/known_plugins.xml")).toStdString()),
          project(*the_application, *controller, *engine, scanner, loader) {
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, &process_plugin, 44100.0);
        tracks.SetProject(&project);
    }

    // A project of `tracks` tracks with `clips_per_track` clips each, saved and opened
    // again through the view model, so every list is built as in the application.
    void Open(int track_count, int clips_per_track, const std::vector<std::string>& sources) {
        while (static_cast<int>(dovren_controller_get_number_of_tracks(controller.get())) <
               track_count) {
            dovren_controller_add_track(controller.get(),
                                        dovren_controller_get_number_of_tracks(controller.get()));
        }
        for (int t = 0; t < track_count; ++t) {
            const std::uint64_t track =
                dovren_controller_get_track_id_at_index(controller.get(), t);
            const std::string& source = sources[static_cast<std::size_t>(t) % sources.size()];
            for (int i = 0; i < clips_per_track; ++i) {
                const double at = i * 0.5;
                dovren_controller_add_clip(controller.get(), track, source.c_str(), 3600.0, at,
                                           at + 0.4, at, at + 0.4);
            }
        }
        path = QUrl::fromLocalFile(the_folder->path() +
                                   QStringLiteral("/bench-%1.morvane").arg(clips_per_track));
        project.saveProjectTo(path, true);
        project.loadProjectFrom(path);
        clips.clear();
        for (const auto& track : tracks.GetTrackViewModels()) {
            clips.push_back(std::make_unique<ClipListViewModel>());
            clips.back()->SetProject(&project);
            clips.back()->SetTrackId(track->GetTrackId());
        }
    }

    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine;
    std::unique_ptr<DovrenController, decltype(&dovren_controller_destroy)> controller;
    AudioPluginScanner scanner;
    AudioPluginLoader loader;
    ProjectViewModel project;
    TrackListViewModel tracks;
    std::vector<std::unique_ptr<ClipListViewModel>> clips;
    QUrl path;
};

// One 8 ms tick while 16 tracks play: the GUI thread's CPU time per Update().
void BM_TickWhilePlaying(benchmark::State& state) {
    Session session;
    std::vector<std::string> sources;
    for (int i = 0; i < 16; ++i)
        sources.push_back(write_tone(QStringLiteral("tone-%1.wav").arg(i), 40.0));
    session.Open(16, 1000 / 16 + 1, sources);
    while (session.project.GetNumberOfPendingBuffers() > 0) {
        session.project.Update();
        QThread::msleep(2);
    }
    session.project.GetTransport()->startPlayback();
    std::atomic<bool> running{true};
    TolvikAudioEngine* engine = session.engine.get();
    std::thread device([&] {  // a device paced like the real one: 256 frames every 5.8 ms
        std::vector<float> in(256), out_l(256), out_r(256);
        const float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {out_l.data(), out_r.data()};
        auto next = std::chrono::steady_clock::now();
        while (running.load()) {
            tolvik_audio_engine_process_audio_io(engine, inputs, 2, outputs, 2, 256);
            next += std::chrono::microseconds(5805);
            std::this_thread::sleep_until(next);
        }
    });
    for (auto _ : state) {
        const double before = thread_cpu_seconds();
        session.project.Update();
        QCoreApplication::processEvents();
        state.SetIterationTime(thread_cpu_seconds() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    running = false;
    device.join();
}
BENCHMARK(BM_TickWhilePlaying)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// Opening the 16 x 2,000-clip project (its audio files are not loaded here: they
// do not exist, and loading happens on the engine's worker anyway).
void BM_ReloadLargeProject(benchmark::State& state) {
    Session session;
    session.Open(16, 2000, {"/missing/take.wav"});
    for (auto _ : state) {
        session.project.loadProjectFrom(session.path);
        state.PauseTiming();
        session.project.Update();  // the failed loads are reported, not timed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReloadLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// One autosave of the 16 x 2,000-clip project after an edit: the GUI thread's CPU
// time (the change check and the snapshot; the file is written on the writer's
// thread, measured apart as wall time until it is on disk).
void BM_AutoSaveLargeProject(benchmark::State& state) {
    Session session;
    session.Open(16, 2000, {"/missing/take.wav"});
    session.project.Update();
    double written = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        dovren_controller_set_master_gain(session.controller.get(),
                                          0.5 + 0.001 * state.iterations());
        state.ResumeTiming();
        const double before = thread_cpu_seconds();
        session.project.PerformAutoSave();
        state.SetIterationTime(thread_cpu_seconds() - before);
        const auto wall = std::chrono::steady_clock::now();
        session.project.WaitForAutoSave();
        written += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    // Nothing changed since: the check alone.
    const double before = thread_cpu_seconds();
    session.project.PerformAutoSave();
    state.counters["unchanged_us"] = 1e6 * (thread_cpu_seconds() - before);
    state.counters["written_after_ms"] = 1e3 * written / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoSaveLargeProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application application(argc, argv);
    the_application = &application;
    QTemporaryDir folder;
    the_folder = &folder;
    JuceEventLoopBridge bridge;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
