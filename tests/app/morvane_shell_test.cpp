// SPDX-License-Identifier: GPL-3.0-or-later
// The application as a user starts it: the morvane executable in a process of
// its own, offscreen, with a temporary home, ended by SIGTERM as a session
// logout ends it. The placeholder main window shows nothing a test can see, so
// what the main window does with a project named on the command line is checked
// on a second copy of the executable (the same app/main.cpp) whose main window
// opens the project as the full one does and logs each step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "dovren.h"
#include "jack_test_support.h"

namespace {

// Start-up and exit of a 120 MB executable on a machine busy with builds.
constexpr int kTimeoutMs = 60000;
constexpr char kExitLine[] = "application about to exit with status code 0";
// The executable's name: its data folder is named after it.
constexpr char kApplicationName[] = "morvane";

struct ControllerDeleter {
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};
using Controller = std::unique_ptr<DovrenController, ControllerDeleter>;

// Writes a project of `tracks` empty tracks (at least the one a new project has)
// to `path` through the model library.
bool WriteProject(const QString& path, int tracks) {
    const Controller controller(dovren_controller_create());
    while (static_cast<int>(dovren_controller_get_number_of_tracks(controller.get())) < tracks)
        dovren_controller_add_track(controller.get(), 0);
    return dovren_controller_save_project_to(controller.get(), path.toUtf8().constData());
}

// The number of tracks of the project at `path`; -1 when it does not load.
int TracksOfProject(const QString& path) {
    const Controller controller(dovren_controller_create());
    if (dovren_controller_load_project_from(controller.get(), path.toUtf8().constData()) !=
        DOVREN_PROJECT_FILE_IO_SUCCESS) {
        return -1;
    }
    return static_cast<int>(dovren_controller_get_number_of_tracks(controller.get()));
}

QStringList RecentFiles(const QString& listPath) {
    const Controller controller(dovren_controller_create());
    dovren_recent_files_set_cache_file_path(controller.get(), listPath.toUtf8().constData());
    QStringList entries;
    const std::uint64_t count = dovren_recent_files_number_of_entries(controller.get());
    for (std::uint64_t index = 0; index < count; ++index) {
        char* entry = dovren_recent_files_copy_entry_at_index(controller.get(), index);
        entries << QString::fromUtf8(entry != nullptr ? entry : "");
        dovren_c_string_release(entry);
    }
    return entries;
}

void SeedRecentFiles(const QString& listPath, const QStringList& newestFirst) {
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    const Controller controller(dovren_controller_create());
    dovren_recent_files_set_cache_file_path(controller.get(), listPath.toUtf8().constData());
    for (auto entry = newestFirst.crbegin(); entry != newestFirst.crend(); ++entry)
        dovren_recent_files_insert_or_update_entry(controller.get(), entry->toUtf8().constData());
}

// Whether process `pid` catches `signalNumber`, from the kernel's view of it.
bool CatchesSignal(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (signalNumber - 1))) != 0;
    }
    return false;
}

enum class Jack { ServerUnderTest, None };

// One run of an executable with a home, data, configuration, cache and runtime
// folder of its own.
class ApplicationProcess {
public:
    ApplicationProcess(const QString& executable, Jack jack) {
        const QString root = root_.path();
        for (const char* folder : {"home", "config", "data", "cache", "runtime"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        environment.remove(QStringLiteral("XDG_MUSIC_DIR"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (jack == Jack::None) {
            // A server name nobody runs: the application must start without JACK.
            environment.insert(
                QStringLiteral("JACK_DEFAULT_SERVER"),
                QStringLiteral("morvane-absent-%1").arg(QCoreApplication::applicationPid()));
        }
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(root);
        process_.setProgram(executable);
    }

    ~ApplicationProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }

    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    // The application's own data folder (Qt's local data location for it).
    QString DataFolder() const {
        return root_.path() + QStringLiteral("/data/") + kApplicationName;
    }
    QString UntitledAutosave() const {
        return DataFolder() + QStringLiteral("/Auto Saves/Untitled Project.morvane.autosave");
    }
    QString RecentFilesList() const {
        return DataFolder() + QStringLiteral("/morvane_recent_files.txt");
    }
    QString Folder() const { return root_.path(); }

    bool Start(const QStringList& arguments = {}) {
        process_.setArguments(arguments);
        process_.start();
        return process_.waitForStarted(kTimeoutMs);
    }

    // The termination watcher is the last thing main sets up before its event
    // loop: once the process catches SIGTERM, the main window has loaded and a
    // SIGTERM no longer kills it outright.
    bool WaitUntilReady() {
        const QDeadlineTimer deadline(kTimeoutMs);
        while (!deadline.hasExpired()) {
            if (process_.state() != QProcess::Running)
                return false;
            if (CatchesSignal(process_.processId(), SIGTERM))
                return true;
            Drain(20);
        }
        return false;
    }

    // Waits for a line of standard output that contains `text`.
    bool WaitForOutput(const QString& text) {
        const QDeadlineTimer deadline(kTimeoutMs);
        while (!deadline.hasExpired()) {
            if (StandardOutput().contains(text))
                return true;
            if (process_.state() != QProcess::Running)
                return false;
            Drain(20);
        }
        return false;
    }

    // Sends SIGTERM and waits for the exit; answers the time just before the signal.
    QDateTime Terminate() {
        const QDateTime sent = QDateTime::currentDateTime();
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        process_.waitForFinished(kTimeoutMs);
        Drain(0);
        return sent;
    }

    bool ExitedNormallyWithZero() const {
        return process_.state() == QProcess::NotRunning &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QString StandardOutput() const { return QString::fromLocal8Bit(stdout_); }
    QString StandardError() const { return QString::fromLocal8Bit(stderr_); }
    QStringList OutputLines() const {
        return StandardOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::string Describe() const {
        return "exit status " + std::to_string(process_.exitStatus()) + ", exit code " +
               std::to_string(process_.exitCode()) + "\n--- standard output:\n" +
               StandardOutput().toStdString() + "--- standard error:\n" +
               StandardError().toStdString();
    }

private:
    // Reads what the process wrote, so a full pipe never blocks it.
    void Drain(int waitMs) {
        if (waitMs > 0 && process_.state() == QProcess::Running)
            process_.waitForReadyRead(waitMs);
        stdout_ += process_.readAllStandardOutput();
        stderr_ += process_.readAllStandardError();
    }

    QTemporaryDir root_;
    QProcess process_;
    QByteArray stdout_;
    QByteArray stderr_;
};

class MorvaneShell : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(QStringLiteral(MORVANE_EXECUTABLE)).isExecutable())
            << MORVANE_EXECUTABLE;
        ASSERT_TRUE(QFileInfo(QStringLiteral(MORVANE_PROBE_WINDOW_EXECUTABLE)).isExecutable())
            << MORVANE_PROBE_WINDOW_EXECUTABLE;
    }

    static QString Application() { return QStringLiteral(MORVANE_EXECUTABLE); }
    static QString WithProbeWindow() { return QStringLiteral(MORVANE_PROBE_WINDOW_EXECUTABLE); }

    // The end every run must have: exit status 0 and the exit line once on
    // standard output, followed only by the libraries' workers and the plug-in
    // scan stopping (the controller and the engine go after the line) without an
    // error, and no complaint about the main window on standard error.
    static void ExpectCleanExit(const ApplicationProcess& run) {
        EXPECT_TRUE(run.ExitedNormallyWithZero()) << run.Describe();
        const QStringList lines = run.OutputLines();
        const qsizetype exitLine = lines.indexOf(QString::fromLatin1(kExitLine));
        ASSERT_GE(exitLine, 0) << run.Describe();
        EXPECT_EQ(lines.lastIndexOf(QString::fromLatin1(kExitLine)), exitLine) << run.Describe();
        for (qsizetype index = exitLine + 1; index < lines.size(); ++index)
            EXPECT_FALSE(lines[index].startsWith(QStringLiteral("[ERROR]"))) << run.Describe();
        EXPECT_FALSE(run.StandardError().contains(QStringLiteral("MainWindow.qml")))
            << run.Describe();
    }

    // Index of the first line of standard output that contains `text`; -1 for none.
    static qsizetype LineIndex(const QStringList& lines, const QString& text) {
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (lines[index].contains(text))
                return index;
        }
        return -1;
    }
};

TEST_F(MorvaneShell, TermSignalOnJackStopsTheDeviceAndExitsWithStatusZero) {
    if (!JackServerIsRunning())
        GTEST_SKIP() << "no JACK server; start one and set JACK_DEFAULT_SERVER";
    ApplicationProcess run(Application(), Jack::ServerUnderTest);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    // The device opened on the server before the event loop started.
    EXPECT_TRUE(
        run.StandardOutput().contains(QStringLiteral("[INFO] audio device will start: system, ")))
        << run.Describe();
    EXPECT_EQ(JackConnections().count("morvane:out_1"), 1u);
    run.Terminate();

    ExpectCleanExit(run);
    // The device closed before the exit line.
    const QStringList lines = run.OutputLines();
    const qsizetype stopped = LineIndex(lines, QStringLiteral("[INFO] audio device stopped"));
    EXPECT_GE(stopped, 0) << run.Describe();
    EXPECT_LT(stopped, LineIndex(lines, QString::fromLatin1(kExitLine)));
    EXPECT_EQ(JackConnections().count("morvane:out_1"), 0u) << "the client is gone";
}

TEST_F(MorvaneShell, TermSignalWithoutJackExitsWithStatusZero) {
    ApplicationProcess run(Application(), Jack::None);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    run.Terminate();

    ExpectCleanExit(run);
    // Without JACK never the server's device.
    EXPECT_FALSE(run.StandardOutput().contains(QStringLiteral("audio device will start: system,")))
        << run.Describe();
}

// A logout (SIGTERM) autosaves the untitled project, as the window's first
// settings count as a change; but work offered back and not yet answered is
// the only copy of that work, and stays as it was.
TEST_F(MorvaneShell, TermSignalAutosavesButKeepsWorkOfferedBack) {
    {
        ApplicationProcess run(Application(), Jack::None);
        const QString autosave = run.UntitledAutosave();
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
        const QDateTime sent = run.Terminate();
        ExpectCleanExit(run);
        // Written after the signal (the 5 s autosave timer may have written it
        // before; the file-system clock may lag a few milliseconds).
        ASSERT_TRUE(QFileInfo::exists(autosave)) << run.Describe();
        EXPECT_GE(QFileInfo(autosave).lastModified(), sent.addMSecs(-50));
        EXPECT_EQ(TracksOfProject(autosave), 1) << "the untitled project's one empty track";
    }
    ApplicationProcess run(Application(), Jack::None);
    const QString autosave = run.UntitledAutosave();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(autosave).absolutePath()));
    ASSERT_TRUE(WriteProject(autosave, 3));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    run.Terminate();
    ExpectCleanExit(run);
    EXPECT_EQ(TracksOfProject(autosave), 3) << "the work offered back";
}

TEST_F(MorvaneShell, AProjectOnTheCommandLineOpensOnceTheMainWindowHasLoaded) {
    ApplicationProcess run(WithProbeWindow(), Jack::None);
    const QString show = run.Folder() + QStringLiteral("/show.morvane");
    const QString older = run.Folder() + QStringLiteral("/older.morvane");
    ASSERT_TRUE(WriteProject(show, 2));
    SeedRecentFiles(run.RecentFilesList(), {older});
    ASSERT_TRUE(run.Start({show}));
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("probe: project loaded with 2 track(s)")))
        << run.Describe();
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    run.Terminate();

    ExpectCleanExit(run);
    // The window handles the open request: it exists before the request comes.
    const QStringList lines = run.OutputLines();
    const qsizetype loaded = LineIndex(lines, QStringLiteral("probe: main window loaded"));
    const qsizetype opened = LineIndex(
        lines, QStringLiteral("probe: file open event: ") + QUrl::fromLocalFile(show).toString());
    ASSERT_GE(loaded, 0) << run.Describe();
    ASSERT_GE(opened, 0) << run.Describe();
    EXPECT_LT(loaded, opened);
    EXPECT_EQ(LineIndex(lines, QStringLiteral("probe: file open event: ")), opened)
        << "one request only";
    // An opened project moves to the front of the recent files.
    EXPECT_EQ(RecentFiles(run.RecentFilesList()), (QStringList{show, older}));
}

TEST_F(MorvaneShell, AMissingProjectOnTheCommandLineFailsAndLeavesTheRecentFiles) {
    ApplicationProcess run(WithProbeWindow(), Jack::None);
    const QString missing = run.Folder() + QStringLiteral("/moved away.morvane");
    const QString older = run.Folder() + QStringLiteral("/older.morvane");
    SeedRecentFiles(run.RecentFilesList(), {missing, older});
    ASSERT_TRUE(run.Start({missing}));
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("probe: project load failed: ")))
        << run.Describe();
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    run.Terminate();

    ExpectCleanExit(run);
    const QStringList lines = run.OutputLines();
    const qsizetype loaded = LineIndex(lines, QStringLiteral("probe: main window loaded"));
    const qsizetype opened = LineIndex(lines, QStringLiteral("probe: file open event: "));
    ASSERT_GE(loaded, 0) << run.Describe();
    EXPECT_LT(loaded, opened);
    EXPECT_GE(LineIndex(lines, QStringLiteral("probe: project load failed: 1001")), 0)
        << "the model's code for a file it cannot read\n"
        << run.Describe();
    EXPECT_EQ(RecentFiles(run.RecentFilesList()), QStringList{older});
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(MorvaneShell, AnUnsavedEditIsAutosavedBesideTheProjectOnTermSignal) {
    ApplicationProcess run(WithProbeWindow(), Jack::None);
    const QString show = run.Folder() + QStringLiteral("/show.morvane");
    ASSERT_TRUE(WriteProject(show, 1));
    ASSERT_TRUE(run.Start({show, QStringLiteral("probe-add-track")}));
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("probe: track added, unsaved changes: true")))
        << run.Describe();
    ASSERT_TRUE(run.WaitUntilReady()) << run.Describe();
    const QDateTime sent = run.Terminate();

    ExpectCleanExit(run);
    // A saved project autosaves beside itself, hidden; the project stays as saved.
    const QString autosave = run.Folder() + QStringLiteral("/.show.morvane.autosave");
    ASSERT_TRUE(QFileInfo::exists(autosave)) << run.Describe();
    EXPECT_GE(QFileInfo(autosave).lastModified(), sent.addMSecs(-50)) << "written after the signal";
    EXPECT_EQ(TracksOfProject(autosave), 2);
    EXPECT_EQ(TracksOfProject(show), 1);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
