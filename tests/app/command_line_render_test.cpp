// SPDX-License-Identifier: GPL-3.0-or-later
// `morvane --export`: the executable run as a user runs it, without a display or
// an audio device, against the export window's path in this process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "application.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "command_line_output.h"
#include "command_line_render.h"
#include "dovren.h"
#include "process_plugin.h"
#include "project_view_model.h"
#include "tolvik.h"
#include "track_list_view_model.h"

namespace quorvin::marnic {
namespace {

// Lets unique_ptr hand the library's C handle back to its own destroy function.
struct ControllerDeleter {
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};
struct EngineDeleter {
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};

// Each case gives the argument list, the expected kind and the exact error text, which is empty
// when parsing succeeds. Help wins even after a complete export line, and the extension check
// accepts "b.MP3".
TEST(CommandLine, ParsesWhatItOffersAndRefusesTheRest) {
    using Kind = CommandLine::Kind;
    struct Case {
        std::vector<std::string> arguments;
        Kind kind;
        std::string error;
    };
    const Case cases[] = {
        {{"morvane"}, Kind::Application, ""},
        {{"morvane", "show.morvane"}, Kind::Application, ""},
        {{"morvane", "show.morvane", "-platform", "offscreen"}, Kind::Application, ""},
        {{"morvane", "--help"}, Kind::Help, ""},
        {{"morvane", "--export", "a.morvane", "b.wav", "-h"}, Kind::Help, ""},
        {{"morvane", "--version"}, Kind::Version, ""},
        {{"morvane", "--export", "a.morvane", "b.MP3"}, Kind::Export, ""},
        {{"morvane", "--export", "a.morvane"},
         Kind::Invalid,
         "--export takes a project and an output file"},
        {{"morvane", "--export", "a.morvane", "b.flac"},
         Kind::Invalid,
         "the output file must end in .mp3 or .wav: 'b.flac'"},
        {{"morvane", "--export", "a.morvane", "b.wav", "--loudness", "-14"},
         Kind::Invalid,
         "--loudness takes -16, -19 or -23"},
        {{"morvane", "--export", "a.morvane", "b.wav", "--channels"},
         Kind::Invalid,
         "--channels takes 1 or 2"},
        {{"morvane", "--export", "a.morvane", "b.wav", "--sample-rate=96000"},
         Kind::Invalid,
         "--sample-rate takes 44100 or 48000"},
        {{"morvane", "--export", "a.morvane", "b.wav", "--fast"},
         Kind::Invalid,
         "unknown option '--fast'"},
        // Without --export: Qt's own options pass, anything else is refused
        // rather than starting the window.
        {{"morvane", "--style=Fusion", "-reverse", "show.morvane"}, Kind::Application, ""},
        {{"morvane", "--no-such-option"}, Kind::Invalid, "unknown option '--no-such-option'"},
        {{"morvane", "-x", "show.morvane"}, Kind::Invalid, "unknown option '-x'"},
        {{"morvane", "--channels", "2", "a.morvane"},
         Kind::Invalid,
         "--channels goes with --export"},
        {{"morvane", "-q", "a.morvane"}, Kind::Invalid, "-q goes with --export"},
        {{"morvane", "--export", "a.morvane", "b.wav", "--quiet", "--verbose"},
         Kind::Invalid,
         "--quiet and --verbose exclude each other"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // The last argument is streamed on failure to tell the cases apart.
        EXPECT_EQ(line.kind, c.kind) << c.arguments.back();
        EXPECT_EQ(line.error, c.error);
    }
    // Options may stand before --export and come as "--name value" or "--name=value"; this one
    // line sets every export field.
    const CommandLine full =
        ParseCommandLine({"morvane", "--sample-rate", "48000", "--export", "a.morvane", "b.wav",
                          "--channels=2", "--loudness", "-19", "--json-chapters"});
    EXPECT_EQ(full.kind, Kind::Export);
    EXPECT_EQ(full.project, "a.morvane");
    EXPECT_EQ(full.output, "b.wav");
    EXPECT_FALSE(full.is_mp3);
    EXPECT_EQ(full.sample_rate, 48000);
    EXPECT_EQ(full.channel_count, 2);
    EXPECT_EQ(full.loudness_target, -19);
    EXPECT_TRUE(full.json_chapters);
    EXPECT_FALSE(full.verbose);
    EXPECT_TRUE(
        ParseCommandLine({"morvane", "--export", "a.morvane", "b.wav", "--verbose"}).verbose);
    EXPECT_FALSE(full.quiet);
    EXPECT_TRUE(ParseCommandLine({"morvane", "--export", "a.morvane", "b.wav", "-q"}).quiet);
}

TEST(CommandLine, LogLinesOnStandardErrorDebugOnlyWhenVerbose) {
    struct Case {
        const char* line;
        bool shown;
    };
    const Case cases[] = {
        {"[DEBUG] WAV decoder created", false},
        {"exiting file decoding thread", false},
        {"LV2 plugin added: Amp by Steve Harris", false},
        {"[INFO] project loaded", true},
        {"[WARN] failed to add clip", true},
        {"[ERROR] failed to load project", true},
        {"[FATAL] out of memory", true},
    };
    for (const Case& c : cases) {
        // Without verbose, [DEBUG] lines and lines with no bracketed level are hidden, and [INFO]
        // and above are shown.
        EXPECT_EQ(ShowCommandLineLogLine(c.line, false), c.shown) << c.line;
        EXPECT_TRUE(ShowCommandLineLogLine(c.line, true)) << c.line;
        // Quiet: errors alone.
        const std::string_view line = c.line;
        // With quiet, only [ERROR] and [FATAL] lines pass, whatever the level of the line.
        EXPECT_EQ(ShowCommandLineLogLine(c.line, false, true),
                  line.starts_with("[ERROR]") || line.starts_with("[FATAL]"))
            << c.line;
    }
}

// Each test gets its own QTemporaryDir, which holds the tones, projects, outputs and the child's
// home, and which is removed with its contents when the fixture ends.
class CommandLineRenderTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        QString out;
        QString err;
    };

    // The executable with a home of its own, no display and no audio server.
    Run Morvane(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the display variables gone and QT_QPA_PLATFORM unset, the child must manage with no
        // window system, as a headless run would.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The child looks for a JACK server named morvane-none instead of the default one.
        environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("morvane-none"));
        // All four home variables point at one folder inside dir, so settings, caches and the
        // known plug-in list land there; AMissingPlugInIsScannedForThenFailsTheRender searches it.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"})
            environment.insert(QString::fromLatin1(name), dir.path() + QStringLiteral("/home"));
        // A scan of the installed plug-ins stays short: no LV2 folders.
        environment.insert(QStringLiteral("LV2_PATH"), dir.path() + QStringLiteral("/no-lv2"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MORVANE_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // `command` run by util-linux's script, which gives it a terminal: what it
    // wrote there comes back as `out`.
    Run RunScript(const QString& command) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("morvane-none"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"})
            environment.insert(QString::fromLatin1(name), dir.path() + QStringLiteral("/home"));
        environment.insert(QStringLiteral("LV2_PATH"), dir.path() + QStringLiteral("/no-lv2"));
        process.setProcessEnvironment(environment);
        // Runs util-linux script: -q drops its own banners, -e returns the command's exit code, -c
        // gives the command, and /dev/null discards the typescript file, so the terminal output
        // arrives on script's standard output.
        process.start(QStringLiteral("script"),
                      {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // A steady sine of `amplitude` for `seconds`, mono, 16-bit.
    QString WriteTone(const QString& name, double seconds, double amplitude, double hz) {
        const QString path = Path(name);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
        // Samples are seconds times 44100, truncated: 2.0 s gives 88200. At amplitude 0.5, the
        // peaks come near 16384.
        std::vector<short> samples(static_cast<std::size_t>(seconds * 44100));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(
                std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0)));
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
        return path;
    }

    // Two clips on two tracks, a chapter, the built-in Gain at -6 dB on the master
    // and an effect that is not installed on the first track.
    QString WriteProject() {
        const std::unique_ptr<DovrenController, ControllerDeleter> c(dovren_controller_create());
        // Adds tracks until there are two, whatever count a new controller starts with.
        while (dovren_controller_get_number_of_tracks(c.get()) < 2)
            dovren_controller_add_track(c.get(), 0);
        const QString a = WriteTone(QStringLiteral("a.wav"), 2.0, 0.5, 440.0);
        const QString b = WriteTone(QStringLiteral("b.wav"), 1.5, 0.3, 220.0);
        dovren_controller_import_clip(c.get(), 0, a.toUtf8().constData(), 2.0, 0.0);
        // The last argument, 1.0, keeps b out of the first second. The peak check at the end of
        // RendersAsTheExportWindowDoes relies on that second holding track 0 alone.
        dovren_controller_import_clip(c.get(), 1, b.toUtf8().constData(), 1.5, 1.0);
        dovren_controller_add_chapter(c.get(), 0.5);
        dovren_chapter_set_title(c.get(), dovren_controller_get_chapter_id_at_index(c.get(), 0),
                                 "Part \"one\"");
        // The Gain state is two doubles, -6.0 and 0.0, each written as its 8 bytes, least
        // significant first, for 16 bytes in all.
        std::vector<std::uint8_t> state;
        for (const double value : {-6.0, 0.0}) {
            const auto bits = std::bit_cast<std::uint64_t>(value);
            for (int i = 0; i < 8; ++i)
                state.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
        std::uint64_t slot = 0, replaced = 0;
        // The track id -1 mounts on the master; slot and replaced are outputs the test does not
        // read.
        dovren_controller_mount_plugin(c.get(), -1, 0, "MorvaneFX:Gain", "Gain", state.data(),
                                       state.size(), &slot, &replaced);
        // A zero-length state still passes a real address, pointing at this byte.
        const std::uint8_t none = 0;
        dovren_controller_mount_plugin(
            c.get(), static_cast<std::int64_t>(dovren_controller_get_track_id_at_index(c.get(), 0)),
            0, "VST3-Nowhere-1234", "Nowhere Reverb", &none, 0, &slot, &replaced);
        const QString path = Path(QStringLiteral("Show.morvane"));
        EXPECT_TRUE(dovren_controller_save_project_to(c.get(), path.toUtf8().constData()));
        return path;
    }

    // The export window's path in this process: the view model opens the project
    // with a device of 256 frames, then exports.
    void ExportAsTheWindowDoes(const QString& project_path, const QString& out, bool mp3,
                               int loudness) {
        // Builds the same objects the window uses: an engine, a controller, a scanner whose list
        // file sits in dir, a loader and the view models.
        const std::unique_ptr<TolvikAudioEngine, EngineDeleter> engine(
            tolvik_audio_engine_create());
        const std::unique_ptr<DovrenController, ControllerDeleter> controller(
            dovren_controller_create());
        AudioPluginScanner scanner(Path(QStringLiteral("known_plugins.xml")).toStdString());
        AudioPluginLoader loader;
        ProjectViewModel project(*qobject_cast<Application*>(QCoreApplication::instance()),
                                 *controller, *engine, scanner, loader);
        TrackListViewModel tracks;
        tracks.SetProject(&project);
        // Plug-ins and engine are prepared for 44100 Hz, two channels and 256 frames, the device
        // format the comment above names.
        loader.PrepareAllPluginsForPlayback(44100.0, 2, 256);
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, &process_plugin, 44100.0);
        int loaded = 0;
        QString exported;
        // Empty prompt texts are counted as load steps; the text that starts with "Project
        // exported" is kept as the sign that the export is done.
        QObject::connect(&project, &ProjectViewModel::promptMessageOccurred, &project,
                         [&](PromptMessageType, const QString& text) {
                             loaded += text.isEmpty() ? 1 : 0;
                             if (text.startsWith(QStringLiteral("Project exported")))
                                 exported = text;
                         });
        ASSERT_EQ(project.loadProjectFrom(QUrl::fromLocalFile(project_path)),
                  ProjectFileIOState::Success);
        // Stands in for the running application: each turn calls Update, processes events, pushes
        // one 256-frame block of silent input through the engine and sleeps 2 ms. It gives up
        // after 60 s and returns the last check.
        const auto tick_until = [&](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                project.Update();
                QCoreApplication::processEvents();
                // New zeroed buffers each turn, so the input is always silence.
                std::vector<float> l(256), r(256), il(256), ir(256);
                const float* in[] = {il.data(), ir.data()};
                float* outs[] = {l.data(), r.data()};
                tolvik_audio_engine_process_audio_io(engine.get(), in, 2, outs, 2, 256);
                QThread::msleep(2);
            }
            return done();
        };
        // Exporting starts only once at least two empty prompts have arrived.
        ASSERT_TRUE(tick_until([&] { return loaded >= 2; }));
        // The loudness is 0 for the WAV, the value passed when the WAV run has no --loudness.
        project.GetExporter()->start(QUrl::fromLocalFile(out),
                                     mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV"), 44100, 2,
                                     loudness, true);
        ASSERT_TRUE(tick_until([&] { return !exported.isEmpty(); }));
        // Plug-ins are unloaded before the locals are destroyed in reverse order of construction.
        project.unloadAllPlugins();
    }

    QTemporaryDir dir;
};

// A plug-in the project uses that the list of known plug-ins lacks has the
// installed ones scanned first (the list is written); one still missing fails
// the render, and no file is written.
TEST_F(CommandLineRenderTest, AMissingPlugInIsScannedForThenFailsTheRender) {
    const QString show = WriteProject();
    const QString out = Path(QStringLiteral("out.wav"));
    const Run run = Morvane({QStringLiteral("--export"), show, out});
    // A failed render exits with status 1; the command-line errors in
    // ErrorsGiveStatusOneAndOneLine exit with 2.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Scanning the installed plug-ins for Nowhere Reverb")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "error: plug-in 'Nowhere Reverb' is not installed (--allow-missing-plugins renders "
        "without it)")))
        << run.err.toStdString();
    // Standard output carries only the result, so a failure leaves it empty.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    // The scan's list is searched for anywhere under the redirected home, since the test does not
    // fix its folder.
    QDirIterator lists(dir.path() + QStringLiteral("/home"), {QStringLiteral("known_plugins.xml")},
                       QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(lists.hasNext());
}

TEST_F(CommandLineRenderTest, RendersAsTheExportWindowDoes) {
    const QString show = WriteProject();
    // Each format is rendered by the executable and by the window's path in this process, and the
    // two files must match byte for byte.
    for (const bool mp3 : {false, true}) {
        const QString extension = mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
        const QString ours = Path(QStringLiteral("cli") + extension);
        const QString window = Path(QStringLiteral("window") + extension);
        // The MP3 normalised, the WAV as mixed.
        QStringList arguments = {QStringLiteral("--export"),
                                 show,
                                 ours,
                                 QStringLiteral("--channels"),
                                 QStringLiteral("2"),
                                 QStringLiteral("--json-chapters"),
                                 QStringLiteral("--allow-missing-plugins")};
        if (mp3)
            arguments << QStringLiteral("--loudness") << QStringLiteral("-16");
        // The MP3's run tells all it does; the WAV's keeps its debug lines quiet.
        if (mp3)
            arguments << QStringLiteral("--verbose");
        const Run run = Morvane(arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // Standard output is the result alone, one line; the log is on standard error.
        EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1) << run.out.toStdString();
        // [DEBUG] lines appear only with --verbose, that is, only on the MP3 pass.
        EXPECT_EQ(run.err.contains(QStringLiteral("[DEBUG]")), mp3) << run.err.toStdString();
        EXPECT_TRUE(
            run.out.contains(mp3 ? QStringLiteral("Project exported to '%1' at \u221216.").arg(ours)
                                 : QStringLiteral("Project exported to '%1'.").arg(ours)))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral(
            "warning: plug-in 'Nowhere Reverb' is not installed; rendering without it")))
            << run.err.toStdString();
        // The chapter file takes the output's base name: cli.wav gives cli.chapters.json. Both
        // passes share the base name cli.
        EXPECT_TRUE(QFile::exists(Path(QStringLiteral("cli.chapters.json"))));

        ExportAsTheWindowDoes(show, window, mp3, mp3 ? -16 : 0);
        QFile a(ours), b(window);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray rendered = a.readAll();
        // A size floor stops two empty or truncated files from passing as equal.
        EXPECT_GT(rendered.size(), 10000);
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print both files.
        EXPECT_TRUE(rendered == b.readAll()) << extension.toStdString();
    }
    // The mix went through the Gain: track 0 alone at 0.5, 6 dB down, near its peak.
    SF_INFO info{};
    // cli.wav is the file left by the loop's first pass.
    SNDFILE* file = sf_open(Path(QStringLiteral("cli.wav")).toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    short peak = 0;
    // 44100 * 2 interleaved stereo samples make the first second; tone a lasts 2 s, so the file is
    // long enough.
    for (std::size_t i = 0; i < 44100 * 2; ++i)  // the first second, left and right
        peak = std::max<short>(peak, static_cast<short>(std::abs(samples[i])));
    // Expected: 0.5 * 10^(-6/20), about 0.5 * 0.501 = 0.251 of full scale, within 0.02.
    EXPECT_NEAR(peak / 32767.0, 0.5 * std::pow(10.0, -6.0 / 20.0), 0.02);
}

// Progress goes to a terminal once a second, never into a pipe; --quiet keeps
// everything but errors to itself.
TEST_F(CommandLineRenderTest, ProgressOnATerminalAndQuietRuns) {
    const QString show = WriteProject();
    // A longer show, so that a render takes a few seconds.
    const QString longer = Path(QStringLiteral("Longer.morvane"));
    {
        const std::unique_ptr<DovrenController, ControllerDeleter> c(dovren_controller_create());
        // Loading returns 0 on success.
        ASSERT_EQ(dovren_controller_load_project_from(c.get(), show.toUtf8().constData()), 0u);
        const QString tone = WriteTone(QStringLiteral("long.wav"), 300.0, 0.3, 330.0);
        // A 300 s tone added on track 0 at 3.0 makes the render last a few seconds.
        dovren_controller_import_clip(c.get(), 0, tone.toUtf8().constData(), 300.0, 3.0);
        ASSERT_TRUE(dovren_controller_save_project_to(c.get(), longer.toUtf8().constData()));
    }
    const QStringList plain = {QStringLiteral("--export"), longer, Path(QStringLiteral("p.mp3")),
                               QStringLiteral("--allow-missing-plugins")};
    // Run with pipes, no progress line may appear, but the missing plug-in warning still does.
    const Run piped = Morvane(plain);
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_FALSE(piped.err.contains(QStringLiteral("Rendering"))) << piped.err.toStdString();
    EXPECT_TRUE(piped.err.contains(QStringLiteral("warning: plug-in 'Nowhere Reverb'")));

    // --quiet silences even that warning: both streams are empty apart from whitespace.
    const Run quiet = Morvane(plain + QStringList{QStringLiteral("--quiet")});
    ASSERT_EQ(quiet.status, 0) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();
    EXPECT_TRUE(quiet.err.trimmed().isEmpty()) << quiet.err.toStdString();

    // On a terminal (script gives it one): a line a second at most.
    QStringList terminal_run = plain;
    terminal_run.prepend(QStringLiteral(MORVANE_EXECUTABLE));
    // Each argument is wrapped in single quotes, so that script's shell keeps paths with spaces as
    // one word.
    for (QString& argument : terminal_run)
        argument = QStringLiteral("'") + argument + QStringLiteral("'");
    QElapsedTimer clock;
    clock.start();
    const Run on_terminal = RunScript(terminal_run.join(QLatin1Char(' ')));
    // The elapsed time includes start-up, which only widens the upper bound below.
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    ASSERT_EQ(on_terminal.status, 0) << on_terminal.out.toStdString();
    const int lines = static_cast<int>(on_terminal.out.count(QStringLiteral("Rendering ")));
    EXPECT_GE(lines, 1) << on_terminal.out.toStdString();
    // At most one line per whole second plus one: a run of 4.7 s allows 5 lines.
    EXPECT_LE(lines, static_cast<int>(seconds) + 1) << on_terminal.out.toStdString();
}

TEST_F(CommandLineRenderTest, ErrorsGiveStatusOneAndOneLine) {
    const QString show = WriteProject();
    QFile file(show);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved project's text is the base for the damaged variants below.
    const QByteArray document = file.readAll();
    file.close();
    const auto write = [&](const QString& name, QByteArray bytes) {
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return Path(name);
    };
    QByteArray newer = document;
    // Bumps the version field in the text; the ASSERT_FALSE further down proves the replacement
    // happened, without which this case would test a valid file.
    newer.replace("\"version\": 1,", "\"version\": 2,");
    QByteArray missing_audio = document;
    // References to b.wav now name gone.wav, which is never written.
    missing_audio.replace("b.wav", "gone.wav");
    // A plain file named in-the-way makes in-the-way/o.wav a path whose parent is not a folder, so
    // it cannot be written.
    write(QStringLiteral("in-the-way"), "x");

    struct Case {
        QString project;
        QString output;
        QString error;
    };
    // For unreadable audio and unwritable output, only the prefix up to ": " is fixed; the rest of
    // the line is not checked.
    const Case cases[] = {
        {Path(QStringLiteral("none.morvane")), Path(QStringLiteral("o.wav")),
         QStringLiteral("error: cannot open project '%1': no such file")
             .arg(Path(QStringLiteral("none.morvane")))},
        {write(QStringLiteral("corrupt.morvane"), document.left(document.size() / 2)),
         Path(QStringLiteral("o.wav")),
         QStringLiteral("error: cannot open project '%1': it is not a Morvane project or it is "
                        "damaged")
             .arg(Path(QStringLiteral("corrupt.morvane")))},
        {write(QStringLiteral("newer.morvane"), newer), Path(QStringLiteral("o.wav")),
         QStringLiteral("error: cannot open project '%1': it was saved by a newer version of "
                        "Morvane")
             .arg(Path(QStringLiteral("newer.morvane")))},
        {write(QStringLiteral("gone.morvane"), missing_audio), Path(QStringLiteral("o.wav")),
         QStringLiteral("error: cannot read audio file '%1': ")
             .arg(Path(QStringLiteral("gone.wav")))},
        {show, Path(QStringLiteral("in-the-way/o.wav")),
         QStringLiteral("error: cannot write '%1': ")
             .arg(Path(QStringLiteral("in-the-way/o.wav")))},
        // The mix never replaces a take the project plays, by any name.
        {show, Path(QStringLiteral("a.wav")),
         QStringLiteral("error: '%1' is audio this project plays; choose another file name")
             .arg(Path(QStringLiteral("a.wav")))},
        {show, Path(QStringLiteral("take-link.wav")),
         QStringLiteral("error: '%1' is audio this project plays; choose another file name")
             .arg(Path(QStringLiteral("take-link.wav")))},
    };
    // The symlink has a name of its own, but it resolves to b.wav, a take the project plays.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("b.wav")), Path(QStringLiteral("take-link.wav"))));
    const auto contents = [](const QString& path) {
        QFile read(path);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    // The takes are read before the runs so that the checks after the loop can show no run changed
    // them.
    const QByteArray take_a = contents(Path(QStringLiteral("a.wav")));
    const QByteArray take_b = contents(Path(QStringLiteral("b.wav")));
    ASSERT_FALSE(newer == document);
    for (const Case& c : cases) {
        // --allow-missing-plugins keeps the absent Nowhere Reverb from being the error the case
        // reports.
        const Run run = Morvane({QStringLiteral("--export"), c.project, c.output,
                                 QStringLiteral("--allow-missing-plugins")});
        EXPECT_EQ(run.status, 1) << c.error.toStdString();
        QStringList errors;
        // Only lines starting with "error: " count; warnings may come too.
        for (const QString& line : run.err.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("error: ")))
                errors << line;
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        ASSERT_EQ(errors.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(errors.first().startsWith(c.error)) << errors.first().toStdString();
        // No failing case may leave o.wav behind.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("o.wav"))));
    }
    EXPECT_TRUE(contents(Path(QStringLiteral("a.wav"))) == take_a);
    EXPECT_TRUE(contents(Path(QStringLiteral("b.wav"))) == take_b);

    // --help exits with 0 and lists the export options on standard output.
    const Run help = Morvane({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--export", "--sample-rate", "--channels", "--loudness",
                               "--json-chapters", "--verbose", "--version"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(option))) << option;
    // The commit the tree is at, as git names it now.
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), QStringLiteral(MORVANE_SOURCE_DIR),
               QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    // Outside a git checkout, or if git fails, the expected commit text is "unknown".
    const bool checkout = git.waitForFinished() && git.exitCode() == 0;
    const QString commit = checkout ? QString::fromLatin1(git.readAllStandardOutput()).trimmed()
                                    : QStringLiteral("unknown");
    const Run version = Morvane({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // The whole version line is compared, with its trailing newline.
    EXPECT_EQ(version.out, QStringLiteral("morvane 0.5.0 (%1)\n").arg(commit));
    // A project without an output file is a command-line error: status 2, not a render's 1.
    const Run wrong = Morvane({QStringLiteral("--export"), show});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("error: "))) << wrong.err.toStdString();
    // An option the application does not know never starts the window.
    const Run unknown = Morvane({QStringLiteral("--no-such-option")});
    // An unknown option also gives status 2, and the usage text goes to standard error.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("\nUsage: morvane [PROJECT.morvane]\n")))
        << unknown.err.toStdString();
}

}  // namespace
}  // namespace quorvin::marnic
