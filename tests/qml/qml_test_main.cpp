// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tst_*.qml files of this folder with the application's objects wired
// as app/main.cpp wires them and its QML types registered, so that the QML under
// test finds the same modules and singletons it finds in the application. The
// audio device opens as in the application: on the JACK server named by
// JACK_DEFAULT_SERVER, or none.
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQuickTest>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "application.h"
#include "audio_connection.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "auto_save_probe.h"
#include "c_strings.h"
#include "dovren.h"
#include "drag_events.h"
#include "engine_audio_callback.h"
#include "juce_event_loop_bridge.h"
#include "project_fixture.h"
#include "project_view_model.h"
#include "qml_audio_engine.h"
#include "qml_modules.h"
#include "tolvik.h"

using namespace quorvin::marnic;

namespace {

struct EngineDeleter {
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};
struct ControllerDeleter {
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};

// The QML files import the resource tree's folders by name ("Controls", "Fonts").
class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

}  // namespace

int main(int argc, char** argv) {
    // Recordings, autosaves and lists go to a temporary home, not the user's.
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_MUSIC_DIR"})
        unsetenv(name);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The view models need the application object itself, so it exists before Qt
    // Quick Test would create a plain one.
    Application application(argc, argv);

    JuceEventLoopBridge juce_event_loop;
    AudioPluginScanner scanner(to_utf8(home.filePath(QStringLiteral("known_plugins.xml"))));
    AudioPluginLoader loader;
    const std::unique_ptr<TolvikAudioEngine, EngineDeleter> engine(tolvik_audio_engine_create());
    const std::unique_ptr<DovrenController, ControllerDeleter> controller(
        dovren_controller_create());
    if (!engine || !controller)
        return 1;
    ProjectViewModel project(application, *controller, *engine, scanner, loader);

    AudioConnection connection(
        make_engine_audio_callback(project.GetSession(), project.GetEffectHost()));
    QmlAudioEngine audio_engine(*engine, connection);
    load_qml_modules(project, audio_engine);
    qmlRegisterType<test::DragEvents>("MorvaneTest", 1, 0, "DragEvents");
    test::AutoSaveProbe auto_save(project);
    qmlRegisterSingletonInstance("MorvaneTest", 1, 0, "AutoSave", &auto_save);
    test::ProjectFixture fixture(project);
    qmlRegisterSingletonInstance("MorvaneTest", 1, 0, "Fixture", &fixture);

    // The application's tick: device state, levels and the transport reach the
    // view models only through it.
    QTimer tick;
    tick.setInterval(8);
    QObject::connect(&tick, &QTimer::timeout, &project, [&project] { project.Update(); });
    tick.start();

    Setup setup;
    const int status =
        quick_test_main_with_setup(argc, argv, "morvane_qml", MORVANE_QML_TEST_DIR, &setup);
    connection.Stop();
    return status;
}

#include "qml_test_main.moc"
