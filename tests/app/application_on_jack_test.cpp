// SPDX-License-Identifier: GPL-3.0-or-later
// The application's audio path end to end on a real device: the objects that
// app/main.cpp creates, wired as it wires them, against the JACK server named by
// JACK_DEFAULT_SERVER (a dummy-driver server paced like real hardware). What the
// application plays is recorded from its output ports by another JACK client,
// and what another client plays into its input port must end up in the take.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app_files.h"
#include "application.h"
#include "audio_connection.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "c_strings.h"
#include "dovren.h"
#include "engine_audio_callback.h"
#include "external_tools.h"
#include "jack_test_support.h"
#include "juce_event_loop_bridge.h"
#include "plugin_file_locations.h"
#include "project_view_model.h"
#include "session.h"
#include "tolvik.h"
#include "track_list_view_model.h"
#include "wav_measurements.h"

using namespace quorvin::marnic;

namespace {

constexpr int kSampleRate = 44100;
// Waits for the application, the tools and the server; generous, as the machine
// may be busy with builds.
constexpr int kTimeoutMs = 60000;

struct EngineDeleter {
    void operator()(TolvikAudioEngine* engine) const { tolvik_audio_engine_release(engine); }
};
struct ControllerDeleter {
    void operator()(DovrenController* controller) const { dovren_controller_destroy(controller); }
};

Application& TheApplication() {
    return *qobject_cast<Application*>(QCoreApplication::instance());
}

// The long-lived objects of app/main.cpp without the QML engine, in its order,
// with its callables and its 8 ms tick; the track list that the main window
// binds to the project sends the tracks' gains to the engine.
class RunningApplication {
public:
    RunningApplication()
        : scanner_(to_utf8(plugin_list_persistence_file_url().toLocalFile())),
          engine_(tolvik_audio_engine_create()),
          controller_(dovren_controller_create()),
          project_(TheApplication(), *controller_, *engine_, scanner_, loader_) {
        connection_ = std::make_unique<AudioConnection>(
            make_engine_audio_callback(project_.GetSession(), project_.GetEffectHost()));

        tick_.setInterval(8);
        QObject::connect(&tick_, &QTimer::timeout, &project_, [this] { project_.Update(); });
        tick_.start();

        // A first take needs a track; the armed one receives it.
        if (dovren_controller_get_number_of_tracks(controller_.get()) == 0)
            dovren_controller_add_track(controller_.get(), 0);
        tracks_.SetProject(&project_);
        // Arming toggles: a new project's track is armed already.
        if (!dovren_track_is_armed_for_recording(controller_.get(), TrackId()))
            tracks_.armTrackForRecording(static_cast<int>(TrackId()));
    }

    ~RunningApplication() {
        tick_.stop();
        // As main does once its event loop has returned.
        connection_->Stop();
    }

    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    ProjectViewModel& Project() { return project_; }
    DovrenController& Controller() { return *controller_; }
    AudioConnection& Connection() { return *connection_; }

    std::uint64_t TrackId() const {
        return dovren_controller_get_track_id_at_index(controller_.get(), 0);
    }
    std::uint64_t ClipCount() const {
        return dovren_controller_get_number_of_clips(controller_.get(), TrackId());
    }
    std::uint64_t FirstClip() const {
        return dovren_controller_get_clip_id_at_index(controller_.get(), TrackId(), 0);
    }
    std::string ClipSource(std::uint64_t clip) const {
        char* id = dovren_clip_get_source_audio_id(controller_.get(), clip);
        std::string text = id != nullptr ? id : "";
        dovren_c_string_release(id);
        return text;
    }

private:
    AudioPluginScanner scanner_;
    AudioPluginLoader loader_;
    std::unique_ptr<TolvikAudioEngine, EngineDeleter> engine_;
    std::unique_ptr<DovrenController, ControllerDeleter> controller_;
    ProjectViewModel project_;
    // Declared after the project its callables reach: destroyed before it.
    std::unique_ptr<AudioConnection> connection_;
    TrackListViewModel tracks_;
    QTimer tick_;
};

class ApplicationOnJack : public testing::Test {
protected:
    void SetUp() override {
        if (!JackServerIsRunning())
            GTEST_SKIP() << "no JACK server; start one and set JACK_DEFAULT_SERVER";
        for (const char* tool : {"sox", "jack_rec", "jack_metro", "jack_connect"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: ./scripts/setup installs it";
        }
        ASSERT_TRUE(folder_.isValid());
        application_ = std::make_unique<RunningApplication>();
        ASSERT_TRUE(application_->Connection().HasOpenDevice());
        // The tick shows the device the callback was prepared for.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return application_->Project().GetIsAudioDeviceOpen(); }, kTimeoutMs));
        ASSERT_TRUE(dovren_track_is_armed_for_recording(&application_->Controller(),
                                                        application_->TrackId()));
    }

    void TearDown() override { application_.reset(); }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    QTemporaryDir folder_;
    std::unique_ptr<RunningApplication> application_;
};

TEST_F(ApplicationOnJack, AnImportedToneIsPlayedOnBothOutputPorts) {
    ProjectViewModel& project = application_->Project();
    // Longer than any start-up delay of the recorder on a busy machine: the whole
    // recording falls inside the tone.
    const QString tone = Path(QStringLiteral("tone.wav"));
    const ToolResult sox = RunTool(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(kSampleRate),
         QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
         tone, QStringLiteral("synth"), QStringLiteral("30"), QStringLiteral("sine"),
         QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")});
    ASSERT_TRUE(sox.finished && sox.exitCode == 0) << sox.output;

    bool importFinished = false;
    QStringList errors;
    QObject::connect(&project, &ProjectViewModel::promptMessageOccurred, &project,
                     [&](PromptMessageType type, const QString& message) {
                         // The lasting empty message that ends "Importing ...".
                         if (type == PromptMessageType::Info && message.isEmpty())
                             importFinished = true;
                     });
    QObject::connect(
        &project, &ProjectViewModel::errorMessageOccurred, &project,
        [&](const QString& title, const QString& message) { errors << title + ": " + message; });
    project.importAudioFile(QUrl::fromLocalFile(tone), 0, 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return application_->ClipCount() == 1 && importFinished; },
                                kTimeoutMs))
        << "clips: " << application_->ClipCount()
        << ", errors: " << errors.join(QStringLiteral("; ")).toStdString();
    const std::uint64_t clip = application_->FirstClip();
    EXPECT_EQ(application_->ClipSource(clip), tone.toStdString());
    EXPECT_NEAR(dovren_clip_get_source_audio_duration(&application_->Controller(), clip), 30.0,
                0.01);

    project.GetTransport()->startPlayback();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return project.GetIsPlaying() && project.GetPlayheadPositionInSeconds() > 0.0; },
        kTimeoutMs));

    // The port names are the application's JACK client name and JUCE's.
    ASSERT_TRUE(WaitForJackPort("morvane:out_1", kTimeoutMs));
    ASSERT_TRUE(WaitForJackPort("morvane:out_2", kTimeoutMs));
    const QString recording = Path(QStringLiteral("out.wav"));
    const ToolResult rec =
        RunTool(QStringLiteral("jack_rec"),
                {QStringLiteral("-f"), recording, QStringLiteral("-d"), QStringLiteral("2"),
                 QStringLiteral("morvane:out_1"), QStringLiteral("morvane:out_2")},
                kTimeoutMs);
    ASSERT_TRUE(rec.finished && rec.exitCode == 0) << rec.output;
    // Still within the tone when the recorder was done.
    EXPECT_TRUE(project.GetIsPlaying());
    EXPECT_LT(project.GetPlayheadPositionInSeconds(), 30.0);
    project.GetTransport()->stopPlayback();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();

    const WavContent content = ReadWav(recording.toStdString());
    ASSERT_TRUE(content.ok) << content.error;
    ASSERT_EQ(content.sampleRate, kSampleRate);
    ASSERT_EQ(content.channels.size(), 2u);
    ASSERT_GE(content.Frames(), static_cast<std::size_t>(kSampleRate * 3 / 2));
    // A sine of amplitude 0.5 at unity gains: RMS 0.5 / sqrt(2).
    const double expectedRms = 0.5 / std::sqrt(2.0);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE("output port " + std::to_string(channel + 1));
        // The recorder's first and last blocks may straddle its own start and stop.
        const std::span<const float> samples = std::span<const float>(content.channels[channel])
                                                   .subspan(2048, content.Frames() - 4096);
        EXPECT_NEAR(Rms(samples), expectedRms, 0.1 * expectedRms);
        EXPECT_LE(Peak(samples), 0.55f);
        // Steady everywhere, not only on average; a block lost to an overloaded
        // machine may spoil a window or two.
        EXPECT_GE(FractionOfWindowsNearRms(samples, 2048, expectedRms, 0.1), 0.9);
        EXPECT_NEAR(FrequencyFromZeroCrossings(samples, content.sampleRate), 440.0, 4.0);
    }
}

TEST_F(ApplicationOnJack, ATakeFromTheInputPortHoldsTheClicksOfAnotherClient) {
    ProjectViewModel& project = application_->Project();
    ASSERT_TRUE(WaitForJackPort("morvane:in_1", kTimeoutMs));
    // A metronome client of this process's own name: 120 beats a minute, one
    // click every 0.5 s.
    const std::string metronome =
        "morvane_test_click_" + std::to_string(QCoreApplication::applicationPid());
    const std::string clickPort = metronome + ":120_bpm";
    BackgroundTool clicks(QStringLiteral("jack_metro"),
                          {QStringLiteral("-b"), QStringLiteral("120"), QStringLiteral("-n"),
                           QString::fromStdString(metronome)});
    ASSERT_TRUE(WaitForJackPort(clickPort, kTimeoutMs)) << clicks.Output();
    const ToolResult connect =
        RunTool(QStringLiteral("jack_connect"),
                {QString::fromStdString(clickPort), QStringLiteral("morvane:in_1")});
    ASSERT_TRUE(connect.finished && connect.exitCode == 0) << connect.output;
    ASSERT_TRUE(WaitForJackConnection("morvane:in_1", clickPort, kTimeoutMs));

    // The track records a pair: the first input, where the clicks come in, and
    // the device's last one (one per capture port of the server), where nothing
    // plays.
    const std::uint16_t inputs[2] = {0, static_cast<std::uint16_t>(JackSystemInputPorts() - 1)};
    ASSERT_TRUE(dovren_track_set_input_channels(&application_->Controller(),
                                                application_->TrackId(), inputs, 2));

    QStringList loadedBuffers;
    QObject::connect(&project, &ProjectViewModel::audioBufferUpdated, &project,
                     [&](const QString& id) { loadedBuffers << id; });
    project.GetTransport()->startRecording();
    ASSERT_TRUE(project.GetIsRecording());
    // The take's length: the device runs in real time, and so does the tick.
    QTest::qWait(2000);
    project.GetTransport()->stopRecording();
    EXPECT_FALSE(project.GetIsRecording());

    ASSERT_EQ(application_->ClipCount(), 1u);
    const std::uint64_t clip = application_->FirstClip();
    const QString take = QString::fromStdString(application_->ClipSource(clip));
    ASSERT_FALSE(take.isEmpty());
    // The take is loaded back from its finished file into the clip's buffer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedBuffers.contains(take); }, kTimeoutMs));
    EXPECT_FALSE(dovren_clip_is_recording(&application_->Controller(), clip));

    // In the recordings folder of the (temporary) home's music folder.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    EXPECT_TRUE(music.startsWith(QDir::homePath()));
    EXPECT_EQ(QFileInfo(take).absolutePath() + QLatin1Char('/'), recordings_folder_path());
    EXPECT_EQ(QDir(recordings_folder_path()).entryList({QStringLiteral("*.wav")}, QDir::Files),
              QStringList{QFileInfo(take).fileName()});

    const WavContent content = ReadWav(take.toStdString());
    ASSERT_TRUE(content.ok) << content.error;
    ASSERT_EQ(content.sampleRate, kSampleRate);
    const double seconds = static_cast<double>(content.Frames()) / kSampleRate;
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 10.0);
    EXPECT_NEAR(dovren_clip_get_source_audio_duration(&application_->Controller(), clip), seconds,
                0.05);

    // The track's two inputs are the take's two channels: the clicks came in on
    // the first; nothing plays into the second.
    ASSERT_EQ(content.channels.size(), 2u);
    EXPECT_LT(Peak(content.channels[1]), 0.01f);
    const std::span<const float> samples(content.channels[0]);
    EXPECT_GT(Peak(samples), 0.3f) << "the metronome clicks at amplitude 0.5";
    const std::vector<std::size_t> onsets = BurstOnsets(samples, 0.1f, kSampleRate / 5);
    ASSERT_GE(onsets.size(), 3u) << "a click every 0.5 s in a take of " << seconds << " s";
    for (std::size_t index = 1; index < onsets.size(); ++index) {
        const double interval =
            static_cast<double>(onsets[index] - onsets[index - 1]) / kSampleRate;
        // Sample-exact on the server; a block lost to an overloaded machine moves
        // one click by 256 frames (6 ms).
        EXPECT_NEAR(interval, 0.5, 0.015) << "between clicks " << index - 1 << " and " << index;
    }
    // Between the clicks the input is silent.
    const std::size_t quietStart = onsets[0] + kSampleRate / 4;
    EXPECT_LT(Peak(samples.subspan(quietStart, kSampleRate / 5)), 0.01f);
}

// A client that misses its deadline every so often: the server reports each xrun
// to our client, and two takes recorded meanwhile keep the dropouts, say them in
// the footer and stay the same length, in step with each other.
TEST_F(ApplicationOnJack, DropoutsDuringATakeAreCountedAndSaid) {
    ProjectViewModel& project = application_->Project();
    DovrenController& controller = application_->Controller();
    dovren_controller_add_track(&controller, 1);
    const std::uint64_t second = dovren_controller_get_track_id_at_index(&controller, 1);
    dovren_track_set_armed_for_recording(&controller, second, true);
    const std::string name =
        "morvane_test_stall_" + std::to_string(QCoreApplication::applicationPid());
    // Every 40th period (about a quarter of a second) it sleeps for 40 ms.
    BackgroundTool stalling(
        QStringLiteral(STALLING_JACK_CLIENT),
        {QString::fromStdString(name), QStringLiteral("40"), QStringLiteral("40")});
    ASSERT_TRUE(WaitForJackPort(name + ":in", kTimeoutMs)) << stalling.Output();

    QStringList warnings;
    QObject::connect(&project, &ProjectViewModel::promptMessageOccurred, &project,
                     [&](PromptMessageType type, const QString& message) {
                         if (type == PromptMessageType::Warn)
                             warnings << message;
                     });
    project.GetTransport()->startRecording();
    ASSERT_TRUE(project.GetIsRecording());
    QTest::qWait(2500);
    project.GetTransport()->stopRecording();

    const morvane::session::TakeDropouts& dropouts = project.GetSession().LastTakeDropouts();
    EXPECT_GT(dropouts.count, 2u);
    EXPECT_GT(dropouts.lost_seconds, 0.0);
    EXPECT_LT(dropouts.lost_seconds, 2.5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !warnings.isEmpty() &&
                   warnings.last().startsWith(QStringLiteral("The takes had "));
        },
        kTimeoutMs))
        << warnings.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(warnings.last().contains(QStringLiteral(" s lost). 2 recordings saved to '")))
        << warnings.last().toStdString();
    // Both takes keep them, and their files hold the same frames.
    std::vector<std::size_t> lengths;
    for (std::uint64_t t = 0; t < 2; ++t) {
        const std::uint64_t track = dovren_controller_get_track_id_at_index(&controller, t);
        ASSERT_EQ(dovren_controller_get_number_of_clips(&controller, track), 1u);
        const std::uint64_t clip = dovren_controller_get_clip_id_at_index(&controller, track, 0);
        double lost = 0.0;
        EXPECT_EQ(dovren_clip_get_dropouts(&controller, clip, &lost), dropouts.count);
        EXPECT_EQ(lost, dropouts.lost_seconds);
        const std::string take = application_->ClipSource(clip);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const WavContent content = ReadWav(take);
                return content.ok && content.Frames() > 0;
            },
            kTimeoutMs));
        lengths.push_back(ReadWav(take).Frames());
    }
    EXPECT_EQ(lengths[0], lengths[1]);
}

}  // namespace

// Recordings, lists and caches go to a temporary home: set before the
// application object exists, as Qt reads the standard locations from it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_MUSIC_DIR"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application application(argc, argv);
    // JUCE's message loop inside Qt's, on this thread, before the first device call.
    JuceEventLoopBridge juceEventLoop;
    return RUN_ALL_TESTS();
}
