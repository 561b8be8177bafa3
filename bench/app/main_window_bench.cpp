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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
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
#include "qml_type_registrations.h"
#include "qml_view_context.h"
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

// User plus system CPU seconds of process `pid` (its own threads, not children).
double process_cpu_seconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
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

// One run of the executable with a home of its own, as a user starts it.
class Run {
public:
    Run() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"home", "config", "data", "cache"})
            QDir(home_.path()).mkpath(QString::fromLatin1(folder));
        environment.insert(QStringLiteral("HOME"), home_.path() + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home_.path() + QStringLiteral("/cache"));
        // The software scene graph, as on a machine without a GPU.
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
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

    // Starts the executable and waits for its first frame; answers the
    // milliseconds the application counted, or -1.
    int StartAndWaitForFirstFrame() {
        process_.start(QStringLiteral(MORVANE_EXECUTABLE), {});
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

// One 8 ms tick with the main window loaded while 16 tracks play: the GUI
// thread's CPU for Update() and the bindings and events it sets off.
void BM_TickWithMainWindow(benchmark::State& state) {
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine(
        tolvik_audio_engine_create(), &tolvik_audio_engine_release);
    std::unique_ptr<DovrenController, decltype(&dovren_controller_destroy)> controller(
        dovren_controller_create(), &dovren_controller_destroy);
    AudioPluginScanner scanner(
        (the_folder->path() + QStringLiteral("/known_plugins.xml")).toStdString());
    AudioPluginLoader loader;
    ProjectViewModel project(*the_application, *controller, *engine, scanner, loader);
    // No device of its own: this thread plays the device below.
    AudioConnection connection(
        AudioCallback([](double, int, int, int, int, int) {},
                      [](const float* const*, int, float* const*, int, int) {}, [] {},
                      [](const std::string&) {}));
    QmlAudioEngine audio_engine(*engine, connection);
    QmlViewContext view_context;
    register_qml_types(view_context, audio_engine, project);
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, &process_plugin, 44100.0);
    project.SetAudioDeviceOpen(true);

    while (dovren_controller_get_number_of_tracks(controller.get()) < 16)
        dovren_controller_add_track(controller.get(),
                                    dovren_controller_get_number_of_tracks(controller.get()));
    for (std::uint64_t t = 0; t < 16; ++t) {
        const std::string source = write_tone(QStringLiteral("tone-%1.wav").arg(t), 40.0);
        const std::uint64_t track = dovren_controller_get_track_id_at_index(controller.get(), t);
        for (int i = 0; i < 60; ++i)
            dovren_controller_add_clip(controller.get(), track, source.c_str(), 40.0, i * 0.5,
                                       i * 0.5 + 0.4, i * 0.5, i * 0.5 + 0.4);
    }
    const QUrl path = QUrl::fromLocalFile(the_folder->path() + QStringLiteral("/tick.morvane"));
    project.saveProjectTo(path, true);

    QQmlApplicationEngine qml;
    qml.load(QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    if (qml.rootObjects().isEmpty()) {
        state.SkipWithError("the main window did not load");
        return;
    }
    project.loadProjectFrom(path);
    // Opening ends when the waveforms stop arriving, not when the last buffer is
    // announced: the chunks still on their way would land in the first measured tick.
    int quiet_ticks = 0;
    QObject::connect(&project, &ProjectViewModel::audioBufferUpdated, [&] { quiet_ticks = 0; });
    QElapsedTimer opening;
    opening.start();
    while ((project.GetNumberOfPendingBuffers() > 0 || quiet_ticks < 25) &&
           opening.elapsed() < 20000) {
        project.Update();
        QCoreApplication::processEvents();
        ++quiet_ticks;
        QThread::msleep(8);
    }
    project.startPlayback();
    std::atomic<bool> running{true};
    TolvikAudioEngine* handle = engine.get();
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
    double total = 0.0;
    for (const double seconds : update_seconds)
        total += seconds;
    std::sort(update_seconds.begin(), update_seconds.end());
    state.counters["update_and_bindings_us"] =
        1e6 * total / static_cast<double>(update_seconds.size());
    state.counters["update_and_bindings_median_us"] =
        1e6 * update_seconds[update_seconds.size() / 2];
    state.counters["update_and_bindings_worst_us"] = 1e6 * update_seconds.back();
    running = false;
    device.join();
    project.stopPlayback();
    qml.clearComponentCache();
}
BENCHMARK(BM_TickWithMainWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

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
