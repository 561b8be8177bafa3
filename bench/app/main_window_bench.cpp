// SPDX-License-Identifier: GPL-3.0-or-later
// The application as a user meets it: how long the main window takes to show,
// the memory it holds then, the CPU it uses at rest, and the GUI thread's cost
// of one tick with the main window loaded while 16 tracks play.
//
// Run under an X server (DISPLAY set, e.g. Xvfb) with a JACK server for the
// figures a user would see; without DISPLAY the executable draws offscreen.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "application.h"
#include "audio_callback.h"
#include "audio_connection.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "dovren.h"
#include "juce_event_loop_bridge.h"
#include "process_plugin.h"
#include "project_view_model.h"
#include "qml_audio_engine.h"
#include "qml_modules.h"
#include "tolvik.h"

using namespace quorvin::marnic;

namespace {

Application* the_application = nullptr;
QTemporaryDir* the_folder = nullptr;
// The JACK server the started executables use; this process itself opens none.
QByteArray the_jack_server;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// User plus system CPU seconds from a /proc stat file: a process's (its own
// threads, not children) or one thread's.
double stat_cpu_seconds(const QString& path) {
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

double process_cpu_seconds(qint64 pid) {
    return stat_cpu_seconds(QStringLiteral("/proc/%1/stat").arg(pid));
}

double resident_megabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

// The scene graph a started executable draws with.
enum class SceneGraph { Software, OpenGl, ApplicationsChoice };

// One run of the executable with a home of its own, as a user starts it.
class Run {
public:
    explicit Run(SceneGraph scene_graph = SceneGraph::Software) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"home", "config", "data", "cache"})
            QDir(home_.path()).mkpath(QString::fromLatin1(folder));
        environment.insert(QStringLiteral("HOME"), home_.path() + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home_.path() + QStringLiteral("/cache"));
        // The software scene graph, as on a machine without a GPU, unless asked.
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        if (scene_graph == SceneGraph::Software)
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        else if (scene_graph == SceneGraph::OpenGl)
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariableIsEmpty("DISPLAY")
                                                                  ? QStringLiteral("offscreen")
                                                                  : QStringLiteral("xcb"));
        if (the_jack_server.isEmpty())
            environment.remove(QStringLiteral("JACK_DEFAULT_SERVER"));
        else
            environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                               QString::fromLocal8Bit(the_jack_server));
        if (!environment.contains(QStringLiteral("MORVANE_RELEASES_URL")))
            environment.insert(QStringLiteral("MORVANE_RELEASES_URL"),
                               QStringLiteral("http://127.0.0.1:9"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
    }

    ~Run() {
        process_.terminate();
        if (!process_.waitForFinished(20000))
            process_.kill();
    }

    // Starts the executable (on `arguments`) and waits for its first frame;
    // answers the milliseconds the application counted, or -1.
    int StartAndWaitForFirstFrame(const QStringList& arguments = {}) {
        process_.start(QStringLiteral(MORVANE_EXECUTABLE), arguments);
        const QRegularExpression shown(QStringLiteral("main window shown after (\\d+) ms"));
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(20);
            output_ += process_.readAll();
            const auto match = shown.match(QString::fromUtf8(output_));
            if (match.hasMatch())
                return match.captured(1).toInt();
        }
        return -1;
    }

    qint64 Pid() const { return process_.processId(); }
    // Reads what the process wrote, so a full pipe never stalls it.
    void Drain() { output_ += process_.readAll(); }
    // Waits up to `ms` for `text` in what the process wrote.
    bool WaitFor(const QByteArray& text, int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            Drain();
            if (output_.contains(text))
                return true;
            process_.waitForReadyRead(20);
        }
        return output_.contains(text);
    }
    // Ends the process as a logout would and answers what it wrote.
    QByteArray Finish() {
        process_.terminate();
        process_.waitForFinished(20000);
        Drain();
        return output_;
    }
    QString Home() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QProcess process_;
    QByteArray output_;
};

void BM_StartToFirstFrame(benchmark::State& state) {
    double rss = 0.0;
    double in_process = 0.0;
    for (auto _ : state) {
        Run run;
        QElapsedTimer wall;
        wall.start();
        const int counted = run.StartAndWaitForFirstFrame();
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) * 1e-9);
        if (counted < 0) {
            state.SkipWithError("the main window never showed");
            return;
        }
        in_process += counted;
        rss = resident_megabytes(run.Pid());
    }
    state.counters["main_ms"] = in_process / static_cast<double>(state.iterations());
    state.counters["rss_MiB"] = rss;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// CPU of the whole application process at rest over ten seconds, stopped, window
// visible, after the start-up work (plug-in list, version check) has settled.
void BM_IdleCpu(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        if (run.StartAndWaitForFirstFrame() < 0) {
            state.SkipWithError("the main window never showed");
            return;
        }
        QThread::sleep(3);
        run.Drain();
        const double before = process_cpu_seconds(run.Pid());
        QThread::sleep(10);
        run.Drain();
        const double used = process_cpu_seconds(run.Pid()) - before;
        state.SetIterationTime(10.0);
        state.counters["cpu_percent"] = 100.0 * used / 10.0;
    }
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// CPU seconds of one thread of process `pid`.
double thread_cpu_seconds_of(qint64 pid, qint64 tid) {
    return stat_cpu_seconds(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
}

// Frames a second the application drew, from its log line at exit.
double frames_per_second(const QByteArray& log) {
    const auto match = QRegularExpression(QStringLiteral("frames drawn: (\\d+) in ([0-9.]+) s"))
                           .match(QString::fromUtf8(log));
    if (!match.hasMatch() || match.captured(2).toDouble() <= 0.0)
        return 0.0;
    return match.captured(1).toDouble() / match.captured(2).toDouble();
}

// A podcaster listening: a two-track show with the host's track armed, a
// metronome arriving on both inputs of the JACK server's device, not playing.
// CPU of the whole process and of its GUI thread over ten seconds, and the
// first frame, on the scene graph of the argument (0 software, 1 OpenGL, 2 the
// application's own choice). Needs a JACK server and jack_metro.
void BM_ListeningCpu(benchmark::State& state) {
    const auto scene_graph = static_cast<SceneGraph>(state.range(0));
    if (the_jack_server.isEmpty()) {
        state.SkipWithError("no JACK server (JACK_DEFAULT_SERVER)");
        return;
    }
    for (auto _ : state) {
        Run run(scene_graph);
        const QString show = run.Home() + QStringLiteral("/show.morvane");
        {
            auto controller = std::unique_ptr<DovrenController, void (*)(DovrenController*)>(
                dovren_controller_create(), &dovren_controller_destroy);
            dovren_controller_add_track(controller.get(), 1);
            dovren_controller_set_track_name(
                controller.get(), dovren_controller_get_track_id_at_index(controller.get(), 0),
                "Host");
            dovren_controller_set_track_name(
                controller.get(), dovren_controller_get_track_id_at_index(controller.get(), 1),
                "Guest");
            dovren_controller_arm_track_for_recording(
                controller.get(), dovren_controller_get_track_id_at_index(controller.get(), 0));
            dovren_controller_save_project_to(controller.get(), show.toUtf8().constData());
        }
        const int first_frame = run.StartAndWaitForFirstFrame({show});
        if (first_frame < 0 || !run.WaitFor("audio device will start", 20000)) {
            state.SkipWithError("the main window or the audio device never came");
            return;
        }
        QProcess metronome;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                           QString::fromLocal8Bit(the_jack_server));
        metronome.setProcessEnvironment(environment);
        const QString name =
            QStringLiteral("bench_metro_%1").arg(QCoreApplication::applicationPid());
        metronome.start(QStringLiteral("jack_metro"),
                        {QStringLiteral("-b"), QStringLiteral("120"), QStringLiteral("-n"), name});
        QThread::sleep(2);
        for (const char* input : {"morvane:in_1", "morvane:in_2"}) {
            QProcess connect;
            connect.setProcessEnvironment(environment);
            connect.start(QStringLiteral("jack_connect"),
                          {name + QStringLiteral(":120_bpm"), QString::fromLatin1(input)});
            connect.waitForFinished(5000);
        }
        QThread::sleep(3);
        run.Drain();
        const double before = process_cpu_seconds(run.Pid());
        const double gui_before = thread_cpu_seconds_of(run.Pid(), run.Pid());
        QThread::sleep(10);
        run.Drain();
        const double used = process_cpu_seconds(run.Pid()) - before;
        const double gui = thread_cpu_seconds_of(run.Pid(), run.Pid()) - gui_before;
        metronome.terminate();
        metronome.waitForFinished(5000);
        const double fps = frames_per_second(run.Finish());
        state.SetIterationTime(10.0);
        state.counters["cpu_percent"] = 100.0 * used / 10.0;
        state.counters["gui_thread_percent"] = 100.0 * gui / 10.0;
        state.counters["first_frame_ms"] = first_frame;
        // Frames over the whole run: start-up draws a few more than listening.
        state.counters["frames_per_s"] = fps;
        state.counters["gui_ms_per_frame"] = fps > 0.0 ? 1e3 * gui / (fps * 10.0) : 0.0;
    }
}
BENCHMARK(BM_ListeningCpu)
    ->ArgName("scene_graph")
    ->Arg(static_cast<int>(SceneGraph::Software))
    ->Arg(static_cast<int>(SceneGraph::OpenGl))
    ->Arg(static_cast<int>(SceneGraph::ApplicationsChoice))
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

std::string write_tone(const QString& name, double seconds) {
    const std::string path = (the_folder->path() + QStringLiteral("/") + name).toStdString();
    if (QFile::exists(QString::fromStdString(path)))
        return path;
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

double wall_seconds() {
    return 1e-9 * static_cast<double>(std::chrono::steady_clock::now().time_since_epoch() /
                                      std::chrono::nanoseconds(1));
}

// The first item under `root` (in the visual tree) that `matches`.
template <typename Predicate>
QQuickItem* find_item(QQuickItem* root, const Predicate& matches) {
    for (QQuickItem* child : root->childItems()) {
        if (matches(child))
            return child;
        if (QQuickItem* found = find_item(child, matches))
            return found;
    }
    return nullptr;
}

struct Spread {
    double median = 0.0;
    double worst = 0.0;
    double mean = 0.0;
};

Spread spread_of(std::vector<double> values) {
    Spread result;
    if (values.empty())
        return result;
    for (const double value : values)
        result.mean += value;
    result.mean /= static_cast<double>(values.size());
    std::sort(values.begin(), values.end());
    result.median = values[values.size() / 2];
    result.worst = values.back();
    return result;
}

// The main window on a saved project of `tracks` tracks with `clips_per_track`
// clips each (`clip_seconds` long, starting every `period` seconds), opened as the
// application opens a project: real engine, controller and view models, no device.
class LoadedWindow {
public:
    LoadedWindow(int tracks, int clips_per_track, double clip_seconds, double period)
        : engine_(tolvik_audio_engine_create(), &tolvik_audio_engine_release),
          controller_(dovren_controller_create(), &dovren_controller_destroy),
          scanner_((the_folder->path() + QStringLiteral("/known_plugins.xml")).toStdString()),
          project_(*the_application, *controller_, *engine_, scanner_, loader_),
          // No device of its own: a benchmark that plays drives the engine itself.
          connection_(AudioCallback([](double, int, int, int, int, int) {},
                                    [](const float* const*, int, float* const*, int, int) {}, [] {},
                                    [](const std::string&) {})),
          audio_engine_(*engine_, connection_) {
        load_qml_modules(project_, audio_engine_);
        tolvik_audio_engine_prepare_audio_io(engine_.get(), 256, 2, 2, &process_plugin, 44100.0);
        project_.SetAudioDeviceOpen(true);

        DovrenController* controller = controller_.get();
        while (dovren_controller_get_number_of_tracks(controller) <
               static_cast<std::uint64_t>(tracks))
            dovren_controller_add_track(controller,
                                        dovren_controller_get_number_of_tracks(controller));
        for (int t = 0; t < tracks; ++t) {
            const std::string source = write_tone(QStringLiteral("tone-%1.wav").arg(t), 40.0);
            const std::uint64_t track =
                dovren_controller_get_track_id_at_index(controller, static_cast<std::uint64_t>(t));
            for (int i = 0; i < clips_per_track; ++i) {
                const double from = std::fmod(i * period, 40.0 - clip_seconds);
                dovren_controller_add_clip(controller, track, source.c_str(), 40.0, from,
                                           from + clip_seconds, i * period,
                                           i * period + clip_seconds);
            }
        }
        const QUrl path = QUrl::fromLocalFile(
            the_folder->path() +
            QStringLiteral("/bench-%1x%2.morvane").arg(tracks).arg(clips_per_track));
        project_.saveProjectTo(path, true);

        qml_.load(QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        if (qml_.rootObjects().isEmpty())
            return;
        window_ = qobject_cast<QQuickWindow*>(qml_.rootObjects().constFirst());
        tracks_area_ = window_ != nullptr
                           ? window_->findChild<QQuickItem*>(QStringLiteral("tracksArea"))
                           : nullptr;
        if (tracks_area_ == nullptr)
            return;
        QObject::connect(window_, &QQuickWindow::frameSwapped, [this] { ++frames_; });
        QObject::connect(&project_, &ProjectViewModel::audioBufferUpdated,
                         [this] { quiet_ticks_ = 0; });
        WaitForFrame();

        const double opening_started = wall_seconds();
        project_.loadProjectFrom(path);
        // Opening ends when the waveforms stop arriving, not when the last buffer is
        // announced: chunks still on their way would land in the first measured tick.
        quiet_ticks_ = 0;
        while ((project_.GetNumberOfPendingBuffers() > 0 || quiet_ticks_ < 25) &&
               wall_seconds() - opening_started < 60.0) {
            const double before = wall_seconds();
            project_.Update();
            QCoreApplication::processEvents();
            longest_opening_tick_ = std::max(longest_opening_tick_, wall_seconds() - before);
            ++quiet_ticks_;
            QThread::msleep(8);
        }
        opening_seconds_ = wall_seconds() - opening_started;
    }

    ~LoadedWindow() { qml_.clearComponentCache(); }

    bool Loaded() const { return tracks_area_ != nullptr; }
    ProjectViewModel& Project() { return project_; }
    DovrenController* Controller() { return controller_.get(); }
    TolvikAudioEngine* Engine() { return engine_.get(); }
    QQuickItem* TracksArea() { return tracks_area_; }
    double OpeningSeconds() const { return opening_seconds_; }
    double LongestOpeningTick() const { return longest_opening_tick_; }

    // Runs the event loop until the window has drawn a new frame; answers the wall
    // seconds that took.
    double WaitForFrame() {
        const double before = wall_seconds();
        const int frames = frames_;
        window_->update();
        while (frames_ == frames && wall_seconds() - before < 5.0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return wall_seconds() - before;
    }

    // The wall seconds from calling the tracks area's QML function `name` to the
    // frame that shows its outcome.
    double FrameAfterCalling(const char* name, std::initializer_list<double> arguments) {
        const double before = wall_seconds();
        // Script functions with typed parameters take doubles and answer a QVariant.
        const QList<double> values(arguments);
        QVariant ignored;
        const bool called =
            values.size() == 1
                ? QMetaObject::invokeMethod(tracks_area_, name, Q_RETURN_ARG(QVariant, ignored),
                                            Q_ARG(double, values[0]))
                : QMetaObject::invokeMethod(tracks_area_, name, Q_RETURN_ARG(QVariant, ignored),
                                            Q_ARG(double, values[0]), Q_ARG(double, values[1]));
        if (!called)
            return -1.0;
        WaitForFrame();
        return wall_seconds() - before;
    }

    // Frame times of scrolling across the project, and of zooming in and out around
    // the middle of the view, as a wheel does them.
    struct ScrollAndZoom {
        Spread scroll;
        Spread zoom;
        // Down the lanes: each lane coming into view catches up with the zoom and
        // the time range it missed while out of sight.
        Spread scrollDown;
    };
    ScrollAndZoom ScrollAndZoomFrames(int steps) {
        std::vector<double> scrolls;
        std::vector<double> zooms;
        const double width = tracks_area_->width();
        for (int i = 0; i < steps; ++i)
            scrolls.push_back(FrameAfterCalling("scrollTo", {60.0 * (i + 1)}));
        for (int i = 0; i < 2 * steps; ++i) {
            const double anchor =
                project_.GetTimelineVisibleStart() + width / 2.0 / project_.GetPixelsPerSecond();
            zooms.push_back(FrameAfterCalling("changeZoomLevel", {i < steps ? 0.1 : -0.1, anchor}));
        }
        // Sideways and zoomed, then down the lanes in steps of 60 pixels.
        FrameAfterCalling("changeZoomLevel", {0.5, -1.0});
        FrameAfterCalling("scrollTo", {4000.0});
        std::vector<double> downs;
        for (int i = 0; i < steps; ++i)
            downs.push_back(FrameAfterCalling("scrollVerticallyTo", {60.0 * (i + 1)}));
        // Back where it started, for what a caller measures next.
        FrameAfterCalling("scrollVerticallyTo", {0.0});
        FrameAfterCalling("changeZoomLevel", {-0.5, -1.0});
        FrameAfterCalling("scrollTo", {0.0});
        return {spread_of(scrolls), spread_of(zooms), spread_of(downs)};
    }

private:
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine_;
    std::unique_ptr<DovrenController, decltype(&dovren_controller_destroy)> controller_;
    AudioPluginScanner scanner_;
    AudioPluginLoader loader_;
    ProjectViewModel project_;
    AudioConnection connection_;
    QmlAudioEngine audio_engine_;
    QQmlApplicationEngine qml_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* tracks_area_ = nullptr;
    int frames_ = 0;
    int quiet_ticks_ = 0;
    double opening_seconds_ = 0.0;
    double longest_opening_tick_ = 0.0;
};

// One 8 ms tick with the main window loaded while 16 tracks play: the GUI
// thread's CPU for Update() and the bindings and events it sets off.
void BM_TickWithMainWindow(benchmark::State& state) {
    LoadedWindow window(16, 60, 0.4, 0.5);
    if (!window.Loaded()) {
        state.SkipWithError("the main window did not load");
        return;
    }
    ProjectViewModel& project = window.Project();
    project.GetTransport()->startPlayback();
    std::atomic<bool> running{true};
    TolvikAudioEngine* handle = window.Engine();
    std::thread device([&] {  // a device paced like the real one: 256 frames every 5.8 ms
        std::vector<float> in(256), out_l(256), out_r(256);
        const float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {out_l.data(), out_r.data()};
        auto next = std::chrono::steady_clock::now();
        while (running.load()) {
            tolvik_audio_engine_process_audio_io(handle, inputs, 2, outputs, 2, 256);
            next += std::chrono::microseconds(5805);
            std::this_thread::sleep_until(next);
        }
    });
    // The whole tick, and apart from it the part before the events are processed:
    // Update() and the bindings it sets off (the rest is mostly drawing the window,
    // which on a desktop's OpenGL happens on the render thread).
    std::vector<double> update_seconds;
    update_seconds.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const double before = thread_cpu_seconds();
        project.Update();
        update_seconds.push_back(thread_cpu_seconds() - before);
        QCoreApplication::processEvents();
        state.SetIterationTime(thread_cpu_seconds() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    const Spread update = spread_of(update_seconds);
    state.counters["update_and_bindings_us"] = 1e6 * update.mean;
    state.counters["update_and_bindings_median_us"] = 1e6 * update.median;
    state.counters["update_and_bindings_worst_us"] = 1e6 * update.worst;
    running = false;
    device.join();
    project.GetTransport()->stopPlayback();
}
BENCHMARK(BM_TickWithMainWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// The median and worst frame of each kind, in milliseconds.
void ReportFrames(benchmark::State& state, const LoadedWindow::ScrollAndZoom& frames) {
    const std::pair<const char*, const Spread*> spreads[] = {
        {"scroll", &frames.scroll}, {"zoom", &frames.zoom}, {"down", &frames.scrollDown}};
    for (const auto& [name, spread] : spreads) {
        state.counters[std::string(name) + "_median_ms"] = 1e3 * spread->median;
        state.counters[std::string(name) + "_worst_ms"] = 1e3 * spread->worst;
    }
}

// Wall time from a scroll or zoom step to the frame that shows it (bindings,
// layout and drawing, all on the GUI thread offscreen), 16 tracks of 100 clips.
void BM_ScrollAndZoomFrames(benchmark::State& state) {
    LoadedWindow window(16, 100, 4.0, 5.0);
    if (!window.Loaded()) {
        state.SkipWithError("the main window did not load");
        return;
    }
    LoadedWindow::ScrollAndZoom frames;
    for (auto _ : state) {
        frames = window.ScrollAndZoomFrames(40);
        state.SetIterationTime(frames.zoom.mean);
    }
    ReportFrames(state, frames);
}
BENCHMARK(BM_ScrollAndZoomFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A 16 x 2,000-clip project: opening it (and the longest the window waits for
// the GUI thread meanwhile), scrolling and zooming it, and moving ten selected
// clips one track down and 2 s later until the window shows it.
void BM_LargeProject(benchmark::State& state) {
    for (auto _ : state) {
        LoadedWindow window(16, 2000, 4.0, 5.0);
        if (!window.Loaded()) {
            state.SkipWithError("the main window did not load");
            return;
        }
        const LoadedWindow::ScrollAndZoom frames = window.ScrollAndZoomFrames(20);
        DovrenController* controller = window.Controller();
        DovrenU64Vector* tracks = dovren_controller_u64_vector_create();
        dovren_controller_u64_vector_add(tracks,
                                         dovren_controller_get_track_id_at_index(controller, 0));
        // Ten clips near the start, in view.
        dovren_controller_select_clips(controller, tracks, DOVREN_SELECTION_STYLE_MONO, 0.0, 49.0);
        dovren_controller_u64_vector_release(tracks);
        QQuickItem* clip = find_item(window.TracksArea(), [](const QQuickItem* item) {
            return item->objectName().startsWith(QStringLiteral("clip-"));
        });
        if (clip == nullptr) {
            state.SkipWithError("no clip item in view");
            return;
        }
        QObject* clip_list = clip->property("clipList").value<QObject*>();
        window.WaitForFrame();
        const double before = wall_seconds();
        // What a released drag does.
        QMetaObject::invokeMethod(clip_list, "shiftSelectedClips", Q_ARG(int, 1),
                                  Q_ARG(double, 2.0));
        window.Project().requestMoveSelectedClips(0, 0, true);
        window.WaitForFrame();
        const double move = wall_seconds() - before;
        state.SetIterationTime(window.OpeningSeconds());
        state.counters["open_s"] = window.OpeningSeconds();
        state.counters["open_longest_tick_ms"] = 1e3 * window.LongestOpeningTick();
        ReportFrames(state, frames);
        state.counters["move_ten_clips_ms"] = 1e3 * move;
    }
}
BENCHMARK(BM_LargeProject)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    setenv("MORVANE_RELEASES_URL", "http://127.0.0.1:9", 0);
    // No device for the in-process tick (its own thread plays the device): a
    // server name nobody runs.
    the_jack_server = qgetenv("JACK_DEFAULT_SERVER");
    setenv("JACK_DEFAULT_SERVER", "morvane-bench-no-server", 1);
    Application application(argc, argv);
    the_application = &application;
    QTemporaryDir folder;
    the_folder = &folder;
    JuceEventLoopBridge bridge;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
