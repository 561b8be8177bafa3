// SPDX-License-Identifier: GPL-3.0-or-later
// The headless side of the executable: renders a project to a file from the
// command line through the same session as the window, with a virtual audio
// device that nobody listens to.
#include "command_line_render.h"

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>
#include <thread>

#include "app_version.h"
#include "application.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "auto_saver.h"
#include "c_strings.h"
#include "command_line_output.h"
#include "dovren.h"
#include "juce_event_loop_bridge.h"
#include "plugin_effect_host.h"
#include "plugin_file_locations.h"
#include "process_plugin.h"
#include "qml_logger.h"
#include "session.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

constexpr int kUsageError = 2;
// The virtual device: big enough blocks that the project's effects are
// prepared as for a real device.
constexpr std::uint32_t kDeviceBlock = 256;
constexpr std::uint32_t kDeviceOutputs = 2;

bool EndsWith(std::string text, const std::string& suffix) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.size() >= suffix.size() && text.ends_with(suffix);
}

CommandLine Invalid(std::string error) {
    CommandLine line;
    line.kind = CommandLine::Kind::Invalid;
    line.error = std::move(error);
    return line;
}

// An option's value: "--name value" or "--name=value".
std::optional<std::string> ValueOf(const std::vector<std::string>& arguments, std::size_t& i,
                                   const std::string& name) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return arguments[++i];
    }
    return argument.substr(name.size() + 1);
}

std::optional<int> NumberIn(const std::string& text, std::initializer_list<int> allowed) {
    for (const int value : allowed) {
        if (text == std::to_string(value))
            return value;
    }
    return std::nullopt;
}

}  // namespace

std::string CommandLineUsage() {
    return "Usage: morvane [PROJECT.morvane]\n"
           "       morvane --export PROJECT.morvane OUT.mp3|OUT.wav [OPTIONS]\n"
           "\n"
           "Without --export, opens the desktop application (and PROJECT, when given).\n"
           "\n"
           "  --export PROJECT OUT       render PROJECT to OUT without a window or an audio\n"
           "                             device; MP3 or WAV by OUT's extension\n"
           "  --sample-rate 44100|48000  sample rate of OUT (default 44100)\n"
           "  --channels 1|2             mono or stereo (default 1)\n"
           "  --loudness -16|-19|-23     normalise to this integrated loudness in LUFS,\n"
           "                             true peaks held at -1 dBTP (default: as mixed)\n"
           "  --json-chapters            also write the chapters to OUT's name with\n"
           "                             .chapters.json\n"
           "  --allow-missing-plugins    render without a plug-in the project uses that is\n"
           "                             not installed (otherwise that fails the render)\n"
           "  --verbose                  also log debug lines (to standard error)\n"
           "  -q, --quiet                print errors alone: no progress, notices or result\n"
           "                             line\n"
           "  -h, --help                 show this help and exit\n"
           "  --version                  show the version and exit\n"
           "\n"
           "Standard output carries the result line alone; warnings, errors and log lines go\n"
           "to standard error, and so does the progress, once a second, when standard error\n"
           "is a terminal.\n"
           "\n"
           "A plug-in the project uses that is not in the list of known plug-ins (a first\n"
           "use, say) has the installed plug-ins scanned first, as the window does.\n"
           "\n"
           "Exit status: 0 when the file was written, 1 when the project, one of its audio\n"
           "files or plug-ins or the output cannot be used, 2 for a wrong command line.\n";
}

namespace {

// The options Qt itself takes from a desktop application's command line, with
// one dash or two (QGuiApplication and its X11 platform).
bool IsQtOption(const std::string& argument) {
    static const std::set<std::string, std::less<>> names = {"platform",
                                                             "platformpluginpath",
                                                             "platformtheme",
                                                             "plugin",
                                                             "qmljsdebugger",
                                                             "reverse",
                                                             "session",
                                                             "style",
                                                             "stylesheet",
                                                             "widgetcount",
                                                             "display",
                                                             "geometry",
                                                             "title",
                                                             "name",
                                                             "visual",
                                                             "ncols",
                                                             "cmap",
                                                             "nograb",
                                                             "dograb",
                                                             "sync",
                                                             "qwindowgeometry",
                                                             "qwindowicon",
                                                             "qwindowtitle",
                                                             "qwindowstate"};
    std::string_view name(argument);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    return names.contains(name.substr(0, name.find('=')));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool export_seen = false;
    // The first option that means something only with --export.
    std::string export_option;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto is = [&](const std::string& name) {
            return argument == name || argument.starts_with(name + "=");
        };
        if (argument == "--help" || argument == "-h") {
            line.kind = CommandLine::Kind::Help;
            return line;
        }
        if (argument == "--version") {
            line.kind = CommandLine::Kind::Version;
            return line;
        }
        if (argument == "--export") {
            export_seen = true;
            continue;
        }
        if (argument.starts_with("--") && export_option.empty() && !IsQtOption(argument))
            export_option = argument.substr(0, argument.find('='));
        if (argument == "--json-chapters") {
            line.json_chapters = true;
        } else if (argument == "--verbose") {
            line.verbose = true;
        } else if (argument == "--quiet" || argument == "-q") {
            line.quiet = true;
            if (export_option.empty())
                export_option = argument;
        } else if (argument == "--allow-missing-plugins") {
            line.allow_missing_plugins = true;
        } else if (is("--sample-rate")) {
            const auto value = ValueOf(arguments, i, "--sample-rate");
            const auto rate = value ? NumberIn(*value, {44100, 48000}) : std::nullopt;
            if (!rate)
                return Invalid("--sample-rate takes 44100 or 48000");
            line.sample_rate = *rate;
        } else if (is("--channels")) {
            const auto value = ValueOf(arguments, i, "--channels");
            const auto channels = value ? NumberIn(*value, {1, 2}) : std::nullopt;
            if (!channels)
                return Invalid("--channels takes 1 or 2");
            line.channel_count = *channels;
        } else if (is("--loudness")) {
            const auto value = ValueOf(arguments, i, "--loudness");
            const auto target = value ? NumberIn(*value, {-16, -19, -23}) : std::nullopt;
            if (!target)
                return Invalid("--loudness takes -16, -19 or -23");
            line.loudness_target = *target;
        } else if (argument.starts_with("-") && argument != "-") {
            // Qt's own options belong to the desktop application.
            if (!export_seen && IsQtOption(argument))
                continue;
            return Invalid("unknown option '" + argument + "'");
        } else {
            files.push_back(argument);
        }
    }
    if (!export_seen) {
        if (!export_option.empty())
            return Invalid(export_option + " goes with --export");
        return line;  // the desktop application, with its own arguments
    }
    if (files.size() != 2)
        return Invalid("--export takes a project and an output file");
    if (line.quiet && line.verbose)
        return Invalid("--quiet and --verbose exclude each other");
    line.kind = CommandLine::Kind::Export;
    line.project = files[0];
    line.output = files[1];
    if (EndsWith(line.output, ".mp3")) {
        line.is_mp3 = true;
    } else if (EndsWith(line.output, ".wav")) {
        line.is_mp3 = false;
    } else {
        return Invalid("the output file must end in .mp3 or .wav: '" + line.output + "'");
    }
    return line;
}

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "error: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// What the render needs to hear of the session while it waits.
class RenderListener : public morvane::session::SessionListener {
public:
    void ProjectAudioFailed(const std::string& path, const std::string& error) override {
        Unreadable(path, error);
    }
    void ExportProgressed(double progress) override { exportProgress = progress; }
    void ExportFinished(const morvane::session::ExportResult& result) override {
        exported = result;
    }
    void EngineUpdated(const TolvikAudioEngineUpdate& update) override {
        // A file can also fail part-way through, after it started playing.
        if (update.type == TOLVIK_UPDATE_IMPORT_FAILED && update.first.string != nullptr)
            Unreadable(update.first.string,
                       update.second.string != nullptr ? update.second.string : "");
    }

    std::optional<QString> audioFailure;
    double exportProgress = -1.0;
    std::optional<morvane::session::ExportResult> exported;

private:
    void Unreadable(const std::string& path, const std::string& error) {
        if (!audioFailure)
            audioFailure =
                QStringLiteral("cannot read audio file '%1': %2").arg(Text(path), Text(error));
    }
};

// The render itself, once the arguments are known to be sound: the session alone,
// with the installed plug-ins and a device nobody listens to.
class CommandLineRender {
public:
    CommandLineRender(const CommandLine& line, std::FILE* result)
        : line_(line),
          result_(result),
          scanner_(to_utf8(plugin_list_persistence_file_url().toLocalFile())),
          effects_(scanner_, loader_),
          engine_(tolvik_audio_engine_create(), &tolvik_audio_engine_release),
          controller_(dovren_controller_create(), &dovren_controller_destroy) {
        if (engine_ && controller_)
            session_ =
                std::make_unique<morvane::session::Session>(*controller_, *engine_, effects_);
    }

    ~CommandLineRender() {
        if (session_)
            session_->UnloadAllEffects();
        if (engine_)
            tolvik_audio_engine_stop_audio_io(engine_.get());
        session_.reset();
    }

    CommandLineRender(const CommandLineRender&) = delete;
    CommandLineRender& operator=(const CommandLineRender&) = delete;

    int Run() {
        if (!session_)
            return Fail(QStringLiteral("failed to create the audio engine or the project model"));
        const QString project_path = QString::fromLocal8Bit(line_.project.c_str());
        const QString output_path =
            QFileInfo(QString::fromLocal8Bit(line_.output.c_str())).absoluteFilePath();
        if (!QFileInfo(project_path).isFile())
            return Fail(QStringLiteral("cannot open project '%1': no such file").arg(project_path));

        // A device that is never started: the engine and the effects are prepared
        // as a device would prepare them, and the blocks it is asked for carry the
        // project's effects and arrangement to the engine's audio side.
        loader_.PrepareAllPluginsForPlayback(line_.sample_rate, kDeviceOutputs, kDeviceBlock);
        tolvik_audio_engine_set_plugin_latency_callback(engine_.get(), &plugin_latency);
        tolvik_audio_engine_prepare_audio_io(engine_.get(), kDeviceBlock, 0, kDeviceOutputs,
                                             &process_plugin, line_.sample_rate);

        // Before the project opens, so that it opens once, with its plug-ins.
        if (const std::optional<int> failed = ScanForMissingPlugins(project_path))
            return *failed;
        const morvane::session::OpenResult opened = session_->Open(to_utf8(project_path));
        if (!opened.opened) {
            if (opened.state == DOVREN_PROJECT_FILE_IO_APP_OUTDATED)
                return Fail(QStringLiteral("cannot open project '%1': it was saved by a newer "
                                           "version of Morvane")
                                .arg(project_path));
            return Fail(QStringLiteral("cannot open project '%1': it is not a Morvane project "
                                       "or it is damaged")
                            .arg(project_path));
        }
        if (const std::optional<int> failed = RefuseMissingPlugins())
            return *failed;
        if (const std::optional<QString> failure = LoadAudioFiles())
            return Fail(*failure);
        RunDevice();

        morvane::session::ExportChoices choices;
        choices.path = to_utf8(output_path);
        choices.is_mp3 = line_.is_mp3;
        choices.sample_rate = line_.sample_rate;
        choices.channel_count = line_.channel_count;
        choices.loudness_target = line_.loudness_target;
        choices.json_chapters = line_.json_chapters;
        choices.project_files = {to_utf8(project_path),
                                 morvane::session::AutoSavePathBeside(to_utf8(project_path))};
        // Before anything is written: the mix must never replace a raw take.
        if (const std::optional<std::string> refused =
                morvane::session::RefuseExport(*controller_, choices))
            return Fail(Text(*refused));

        // Refused early, as the engine would only log a file it cannot create.
        QDir().mkpath(QFileInfo(output_path).absolutePath());
        QFile probe(output_path);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return Fail(
                QStringLiteral("cannot write '%1': %2").arg(output_path, probe.errorString()));
        probe.close();
        if (!existed)
            probe.remove();

        if (const std::optional<std::string> refused = session_->Export().Start(choices))
            return Fail(
                QStringLiteral("export to '%1' failed: %2").arg(output_path, Text(*refused)));
        return AwaitExport();
    }

private:
    // The session's updates, then the events of the plug-ins' message loop.
    void Poll() {
        session_->Poll(listener_);
        QCoreApplication::processEvents();
    }

    // The names of the plug-ins the project in `controller` uses that the list of
    // known plug-ins lacks.
    QStringList MissingPlugins(DovrenController& controller) {
        QStringList missing;
        DovrenPluginSlotList* slots = dovren_controller_create_plugin_slot_list(&controller);
        const std::uint64_t count = dovren_plugin_slot_list_get_size(slots);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t slot = dovren_plugin_slot_list_get_slot_id_at_index(slots, i);
            const QString id = q_string_from_owning_c_string(
                dovren_controller_copy_plugin_description_id(&controller, slot),
                &dovren_c_string_release);
            if (scanner_.GetPluginDescriptionById(id.toStdString()))
                continue;
            const QString name = q_string_from_owning_c_string(
                dovren_controller_copy_plugin_name(&controller, slot), &dovren_c_string_release);
            missing.append(name.isEmpty() ? id : name);
        }
        dovren_plugin_slot_list_release(slots);
        return missing;
    }

    // A plug-in the project uses that the list lacks (no list yet on a first use
    // or in a batch job's fresh home, or one installed since) has the installed
    // plug-ins scanned, as the window does. The project is read aside for this:
    // opened twice, its audio files would be decoded twice, and the first
    // decoding's word that it finished could start the render too early.
    std::optional<int> ScanForMissingPlugins(const QString& project_path) {
        const std::unique_ptr<DovrenController, void (*)(DovrenController*)> aside(
            dovren_controller_create(), &dovren_controller_destroy);
        if (!aside ||
            dovren_controller_load_project_from(aside.get(), project_path.toUtf8().constData()) !=
                DOVREN_PROJECT_FILE_IO_SUCCESS)
            return std::nullopt;  // the real opening says what is wrong
        const QStringList missing = MissingPlugins(*aside);
        if (!missing.isEmpty()) {
            if (!line_.quiet)
                std::fprintf(stderr, "Scanning the installed plug-ins for %s ...\n",
                             missing.join(QStringLiteral(", ")).toLocal8Bit().constData());
            scanner_.ScanPlugins(to_utf8(plugin_scanner_executable_file_url().toLocalFile()),
                                 to_utf8(plugin_list_persistence_file_url().toLocalFile()),
                                 to_utf8(plugin_blacklist_persistence_file_url().toLocalFile()),
                                 DefaultPluginScanFolders());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
            while (!scanner_.Update()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    scanner_.CancelPluginScan();
                    return Fail(QStringLiteral("the plug-in scan did not end within ten minutes"));
                }
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return std::nullopt;
    }

    // Every plug-in the project uses must be there: one still missing after the
    // scan fails the render, unless the command line allows it.
    std::optional<int> RefuseMissingPlugins() {
        for (const QString& name : MissingPlugins(*controller_)) {
            if (!line_.allow_missing_plugins)
                return Fail(QStringLiteral("plug-in '%1' is not installed (--allow-missing-plugins "
                                           "renders without it)")
                                .arg(name));
            if (!line_.quiet)
                std::fprintf(stderr,
                             "warning: plug-in '%s' is not installed; rendering without it\n",
                             name.toLocal8Bit().constData());
        }
        return std::nullopt;
    }

    // Waits until every audio file of the project is read; the first one that
    // cannot be read is the answer.
    std::optional<QString> LoadAudioFiles() {
        while ((session_->AwaitedAudioCount() > 0 || session_->ReadingAudio()) &&
               !listener_.audioFailure) {
            Poll();
            if (session_->ReadingAudio() && !listener_.audioFailure)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return listener_.audioFailure;
    }

    // A few blocks of the virtual device: mounted effects, gains and the
    // arrangement reach the engine's audio side, as they would within a few
    // milliseconds of a real device. Nothing plays, so the blocks are silence.
    void RunDevice() {
        Poll();
        std::vector<float> left(kDeviceBlock), right(kDeviceBlock);
        float* outputs[] = {left.data(), right.data()};
        for (int block = 0; block < 8; ++block) {
            tolvik_audio_engine_process_audio_io(engine_.get(), nullptr, 0, outputs, kDeviceOutputs,
                                                 kDeviceBlock);
        }
        Poll();
    }

    int AwaitExport() {
        // Progress for a person watching: once a second on a terminal, never into
        // a log file or a pipe, where every line would stay.
        const bool terminal = isatty(STDERR_FILENO) == 1 && !line_.quiet;
        bool shown = false;
        auto next = std::chrono::steady_clock::now();
        while (!listener_.exported) {
            Poll();
            const auto now = std::chrono::steady_clock::now();
            if (terminal && listener_.exportProgress >= 0.0 && now >= next) {
                next = now + std::chrono::seconds(1);
                shown = true;
                std::fprintf(stderr, "\rRendering %3d%%",
                             static_cast<int>(listener_.exportProgress * 100.0));
                std::fflush(stderr);
            }
            if (!listener_.exported)
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        if (shown)
            std::fputs("\n", stderr);
        const morvane::session::ExportResult& result = *listener_.exported;
        if (result.outcome != morvane::session::ExportResult::Outcome::Written)
            return Fail(QStringLiteral("export to '%1' failed: %2")
                            .arg(Text(result.path), Text(result.error)));
        if (!line_.quiet) {
            std::fprintf(result_, "%s\n",
                         QString::fromStdString(morvane::session::SummariseWritten(result).message)
                             .toLocal8Bit()
                             .constData());
            std::fflush(result_);
        }
        return 0;
    }

    const CommandLine& line_;
    std::FILE* result_;
    AudioPluginScanner scanner_;
    AudioPluginLoader loader_;
    PluginEffectHost effects_;
    std::unique_ptr<TolvikAudioEngine, void (*)(TolvikAudioEngine*)> engine_;
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller_;
    std::unique_ptr<morvane::session::Session> session_;
    RenderListener listener_;
};

// Qt's own messages in a quiet run: its errors alone.
void QuietLogger(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qml_logger(type, context, message);
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.kind) {
        case CommandLine::Kind::Application:
            return std::nullopt;
        case CommandLine::Kind::Help:
            std::fputs(CommandLineUsage().c_str(), stdout);
            return 0;
        case CommandLine::Kind::Version:
            std::printf("morvane %s (%s)\n", kAppVersion, kAppBuild);
            return 0;
        case CommandLine::Kind::Invalid: {
            // The error, then the usage lines (the help text up to its first gap).
            const std::string usage = CommandLineUsage();
            std::fprintf(stderr, "error: %s\n%sTry 'morvane --help' for more information.\n",
                         line.error.c_str(), usage.substr(0, usage.find("\n\n") + 1).c_str());
        }
            return kUsageError;
        case CommandLine::Kind::Export:
            break;
    }
    // Standard output is for the result: the log goes to standard error.
    const CommandLineOutput output(line.verbose, line.quiet);
    // No window is ever shown: the offscreen platform needs no display, whatever
    // the environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(line.quiet ? &QuietLogger : &qml_logger);
    Application application(argc, argv);
    JuceEventLoopBridge juce_event_loop;
    CommandLineRender render(line, output.Result());
    return render.Run();
}

}  // namespace quorvin::marnic
