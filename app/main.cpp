// SPDX-License-Identifier: GPL-3.0-or-later
// The process entry: creates every long-lived object in order, registers what the
// QML user interface imports, drives the application with three timers and tears
// everything down in reverse once the event loop returns.
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "app_files.h"
#include "application.h"
#include "audio_connection.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "c_strings.h"
#include "command_line_render.h"
#include "dovren.h"
#include "engine_audio_callback.h"
#include "juce_event_loop_bridge.h"
#include "library_handles.h"
#include "plugin_file_locations.h"
#include "project_view_model.h"
#include "qml_audio_engine.h"
#include "qml_logger.h"
#include "qml_modules.h"
#include "scene_graph_choice.h"
#include "termination_signal_watcher.h"
#include "tolvik.h"
#include "track_list_view_model.h"

using namespace quorvin::marnic;

int main(int argc, char** argv) {
    // --export, --help and --version: answered headless, before any window exists.
    if (const std::optional<int> status = RunCommandLine(argc, argv))
        return *status;
    QElapsedTimer since_start;
    since_start.start();
    qInstallMessageHandler(&qml_logger);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Application application(argc, argv);
    const QStringList arguments = Application::arguments();
    const QString project_path = arguments.size() > 1 ? arguments.at(1) : QString();

    // JUCE's message loop runs inside Qt's, and its message manager must exist on
    // this thread before any plug-in or device call.
    JuceEventLoopBridge juce_event_loop;
    AudioPluginScanner scanner(to_utf8(plugin_list_persistence_file_url().toLocalFile()));
    AudioPluginLoader loader;

    const std::unique_ptr<TolvikAudioEngine, EngineDeleter> engine(tolvik_audio_engine_create());
    if (!engine) {
        std::fputs("failed to create audio engine, aborting\n", stdout);
        return 1;
    }
    const std::unique_ptr<DovrenController, ControllerDeleter> controller(
        dovren_controller_create());
    if (!controller) {
        std::fputs("failed to create data model for the project, aborting\n", stdout);
        return 1;
    }
    ProjectViewModel project(application, *controller, *engine, scanner, loader);

    // The devices the user chose last time, or the defaults when they are gone.
    AudioConnection connection(
        make_engine_audio_callback(project.GetSession(), project.GetEffectHost()),
        read_audio_device_setup());
    if (!connection.GetRestoreProblem().empty())
        std::printf("[WARN] %s\n", connection.GetRestoreProblem().c_str());
    QmlAudioEngine audio_engine(*engine, connection);

    // Before the first window: on a machine without a GPU, Qt's software scene
    // graph draws the window for a fraction of what OpenGL on the CPU costs.
    std::printf("[INFO] scene graph: %s\n", ChooseSceneGraph().toLocal8Bit().constData());
    std::fflush(stdout);
    QQmlApplicationEngine qml_engine;
    load_qml_modules(project, audio_engine);
    qml_engine.load(QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    // How long a user waits for the window: one line, at its first frame. The
    // render thread may report two frames before this thread hears of the first.
    // Every frame is counted, for the line at exit: a window at rest draws none.
    auto frames = std::make_shared<long>(0);
    if (!qml_engine.rootObjects().isEmpty()) {
        if (auto* window = qobject_cast<QQuickWindow*>(qml_engine.rootObjects().first())) {
            auto shown = std::make_shared<bool>(false);
            QObject::connect(window, &QQuickWindow::frameSwapped, &application,
                             [shown, frames, &since_start] {
                                 ++*frames;
                                 if (std::exchange(*shown, true))
                                     return;
                                 std::printf("[INFO] main window shown after %lld ms\n",
                                             static_cast<long long>(since_start.elapsed()));
                                 std::fflush(stdout);
                             });
        }
    }

    QTimer tick;
    tick.setInterval(8);
    // Meters at 30 frames a second: smooth to the eye, and a window that only
    // listens draws a quarter of the frames the tick would ask for.
    project.SetMeterRefreshInterval(33);
    QObject::connect(&tick, &QTimer::timeout, &project, [&project] { project.Update(); });
    tick.start();
    QTimer auto_save;
    auto_save.setInterval(5000);
    QObject::connect(&auto_save, &QTimer::timeout, &project,
                     [&project] { project.PerformAutoSave(); });
    auto_save.start();
    QTimer open_project;
    open_project.setSingleShot(true);
    open_project.setInterval(0);
    // The first pass of the event loop: the main window exists and handles the event.
    QObject::connect(
        &open_project, &QTimer::timeout, &project, [&project, &project_path, &connection] {
            if (!connection.GetRestoreProblem().empty())
                Q_EMIT project.promptMessageOccurred(
                    PromptMessageType::Warn,
                    QString::fromStdString(connection.GetRestoreProblem()));
            if (!project_path.isEmpty())
                Q_EMIT project.receivedFileOpenEvent(QUrl::fromLocalFile(project_path));
            else
                project.offerUnsavedWorkAtStart();  // left by a crash or a power cut
        });
    open_project.start();

    // A logout or Ctrl+C ends the application as closing its window does, with the
    // unsaved work autosaved first.
    TerminationSignalWatcher termination;
    QObject::connect(&termination, &TerminationSignalWatcher::terminationRequested, &application,
                     [&project] {
                         project.PerformAutoSave();
                         Application::exit(0);
                     });

    const int status = Application::exec();
    connection.Stop();
    std::printf("[INFO] frames drawn: %ld in %.1f s\n", *frames,
                static_cast<double>(since_start.elapsed()) / 1000.0);
    std::printf("application about to exit with status code %d\n", status);
    std::fflush(stdout);
    return status;
}
