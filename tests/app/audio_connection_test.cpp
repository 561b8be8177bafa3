// SPDX-License-Identifier: GPL-3.0-or-later
// The audio connection against a real device: the JACK server named by
// JACK_DEFAULT_SERVER (a dummy-driver server paced like real hardware).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "audio_callback_recorder.h"
#include "audio_connection.h"
#include "captured_output.h"
#include "jack_test_support.h"

using quorvin::marnic::AudioConnection;

namespace {

constexpr char kStoppedLine[] = "[INFO] audio device stopped";

// The test server has the dummy back-end's two playback ports and as many
// capture ports as it was started with: the application opens an input for
// each, two at least and sixteen at most.
class AudioConnectionOnJack : public testing::Test {
protected:
    void SetUp() override {
        if (!JackServerIsRunning())
            GTEST_SKIP() << "no JACK server; start one and set JACK_DEFAULT_SERVER";
        capturePorts_ = JackSystemCapturePorts();
        inputs_ = JackSystemInputPorts();
    }

    AudioCallbackRecorder recorder_;
    int capturePorts_ = 0;
    int inputs_ = 0;
};

TEST_F(AudioConnectionOnJack, OpensTheServerAndPreparesOnceBeforeTheConstructorReturns) {
    CapturedOutput output(1);
    AudioConnection connection(recorder_.MakeCallback());
    const std::vector<std::string> lines = DeviceLines(output.Text());

    ASSERT_EQ(recorder_.prepares.size(), 1u);
    const auto& prepare = recorder_.prepares.front();
    EXPECT_EQ(prepare.sampleRate, 44100.0);
    EXPECT_EQ(prepare.bufferSize, 256);
    EXPECT_EQ(prepare.inputs, inputs_);
    EXPECT_EQ(prepare.outputs, 2);
    EXPECT_EQ(
        lines,
        std::vector<std::string>{
            "[INFO] audio device will start: system, sample rate: 44100, "
            "buffer size: 256, inputs channels: " +
            std::to_string(inputs_) + " with latency " + std::to_string(prepare.inputLatency) +
            ", output channels: 2 with latency " + std::to_string(prepare.outputLatency)});
    EXPECT_EQ(recorder_.stops, 0);
    EXPECT_TRUE(connection.HasOpenDevice());
    EXPECT_EQ(connection.GetSelectedInputDevice(), "system");
    EXPECT_EQ(connection.GetSelectedOutputDevice(), "system");

    // The device thread reaches the process callable with the prepared format.
    ASSERT_TRUE(recorder_.WaitForBlock());
    EXPECT_EQ(recorder_.lastBlockFrames.load(), 256);
    EXPECT_EQ(recorder_.lastBlockInputs.load(), inputs_);
    EXPECT_EQ(recorder_.lastBlockOutputs.load(), 2);
    EXPECT_TRUE(recorder_.errors.empty());
}

TEST_F(AudioConnectionOnJack, ShowsUpAsMorvaneWithItsPortsConnectedToTheSystemPorts) {
    AudioConnection connection(recorder_.MakeCallback());
    const auto connections = JackConnections();

    // Each input on the capture port of its number, where the server has one.
    std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"morvane:out_1", {"system:playback_1"}}, {"morvane:out_2", {"system:playback_2"}}};
    for (int number = 1; number <= inputs_; ++number) {
        const std::string capture = "system:capture_" + std::to_string(number);
        expected.emplace_back("morvane:in_" + std::to_string(number),
                              number <= capturePorts_ ? std::vector<std::string>{capture}
                                                      : std::vector<std::string>{});
    }
    for (const auto& [port, systemPorts] : expected) {
        ASSERT_EQ(connections.count(port), 1u) << port << " missing";
        EXPECT_EQ(connections.at(port), systemPorts) << port;
    }
    const auto ownPorts =
        std::count_if(connections.begin(), connections.end(),
                      [](const auto& entry) { return entry.first.rfind("morvane", 0) == 0; });
    EXPECT_EQ(ownPorts, inputs_ + 2) << "a second or renamed client";

    // The device list leaves out the application's own client.
    for (const auto& name : connection.GetInputDevices())
        EXPECT_EQ(name.rfind("morvane", 0), std::string::npos);
}

TEST_F(AudioConnectionOnJack, SwitchingStopsTheDeviceAndStartsItAgainWithTheNewChannels) {
    AudioConnection connection(recorder_.MakeCallback());
    ASSERT_EQ(recorder_.prepares.size(), 1u);

    struct Step {
        std::string input;
        std::string output;
        int expectedInputs;
        int expectedOutputs;
    };
    // Each step changes the setup: the device layer ignores a setup equal to the current one.
    const std::vector<Step> steps = {
        {"", "system", 0, 2}, {"system", "", inputs_, 0}, {"system", "system", inputs_, 2}};
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        SCOPED_TRACE("input '" + step.input + "', output '" + step.output + "'");
        CapturedOutput output(1);
        connection.SetInputOutputDevices(step.input, step.output);

        ASSERT_EQ(recorder_.prepares.size(), index + 2);
        const auto& prepare = recorder_.prepares.back();
        EXPECT_EQ(recorder_.stops, static_cast<int>(index + 1));
        EXPECT_EQ(prepare.inputs, step.expectedInputs);
        EXPECT_EQ(prepare.outputs, step.expectedOutputs);
        EXPECT_EQ(prepare.sampleRate, 44100.0);
        EXPECT_EQ(prepare.bufferSize, 256);
        EXPECT_EQ(DeviceLines(output.Text()),
                  (std::vector<std::string>{kStoppedLine, StartLine("system", prepare)}));
        EXPECT_EQ(connection.GetSelectedInputDevice(), step.input);
        EXPECT_EQ(connection.GetSelectedOutputDevice(), step.output);
        ASSERT_TRUE(recorder_.WaitForBlock());
        EXPECT_EQ(recorder_.lastBlockInputs.load(), step.expectedInputs);
    }
}

// The devices chosen are restored at the next start; a chosen device that is gone
// gives the defaults and says so.
TEST_F(AudioConnectionOnJack, TheChosenSetupIsRestoredAtTheNextStart) {
    std::string setup;
    {
        JackDelayClient delay;
        ASSERT_TRUE(delay.WaitUntilRegistered());
        {
            AudioConnection first(recorder_.MakeCallback());
            EXPECT_EQ(first.GetSetup(), "");  // nothing chosen yet
            first.SetInputOutputDevices("jack_delay", "system");
            setup = first.GetSetup();
        }
        ASSERT_NE(setup, "");
        AudioCallbackRecorder recorder;
        const AudioConnection again(recorder.MakeCallback(), setup);
        EXPECT_EQ(again.GetSelectedInputDevice(), "jack_delay");
        EXPECT_EQ(again.GetSelectedOutputDevice(), "system");
        EXPECT_EQ(again.GetRestoreProblem(), "");
    }
    ASSERT_TRUE(WaitForJackClientGone("jack_delay"));
    AudioCallbackRecorder recorder;
    const AudioConnection gone(recorder.MakeCallback(), setup);
    EXPECT_TRUE(gone.HasOpenDevice());
    EXPECT_EQ(gone.GetSelectedInputDevice(), "system");
    EXPECT_EQ(gone.GetRestoreProblem(),
              "The audio device \"jack_delay\" is not available; using \"system\" instead.");
    // Text that is not a set-up opens the defaults.
    AudioCallbackRecorder fresh;
    const AudioConnection defaults(fresh.MakeCallback(), "not a set-up");
    EXPECT_EQ(defaults.GetSelectedInputDevice(), "system");
    EXPECT_EQ(defaults.GetRestoreProblem(), "");
}

TEST_F(AudioConnectionOnJack, TheDeviceStopsExactlyOnceWithOrWithoutStopBeforeDestruction) {
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "Stop() then destruction" : "destruction only");
        AudioCallbackRecorder recorder;
        CapturedOutput output(1);
        {
            AudioConnection connection(recorder.MakeCallback());
            ASSERT_TRUE(connection.HasOpenDevice());
            if (stopFirst) {
                connection.Stop();
                EXPECT_EQ(recorder.stops, 1);
                EXPECT_FALSE(connection.HasOpenDevice());
                EXPECT_EQ(connection.GetSelectedInputDevice(), "");
                EXPECT_EQ(connection.GetSelectedOutputDevice(), "");
                connection.PlayTestSound();  // nothing to play on, nothing happens
            }
        }
        EXPECT_EQ(recorder.stops, 1);
        const auto lines = DeviceLines(output.Text());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kStoppedLine)), 1);
    }
}

// Each microphone on a port of its own: one input port per capture port, each
// connected to it, two at least (the second to patch a source into by hand) and
// sixteen at most; the callback receives every one. Outputs stay two.
TEST(AudioConnectionOnItsOwnJackServer, OpensAnInputPortForEveryCapturePort) {
    if (!JackdIsInstalled())
        GTEST_SKIP() << "jackd is not installed";
    struct Case {
        int capturePorts;
        int expectedInputs;
    };
    for (const Case& test : {Case{0, 2}, Case{1, 2}, Case{4, 4}, Case{20, 16}}) {
        SCOPED_TRACE(std::to_string(test.capturePorts) + " capture ports");
        const OwnJackServer server(test.capturePorts);
        ASSERT_TRUE(server.IsRunning()) << server.Output().toStdString();
        AudioCallbackRecorder recorder;
        const AudioConnection connection(recorder.MakeCallback());

        ASSERT_EQ(recorder.prepares.size(), 1u);
        EXPECT_EQ(recorder.prepares.front().inputs, test.expectedInputs);
        EXPECT_EQ(recorder.prepares.front().outputs, 2);
        EXPECT_EQ(connection.GetSelectedInputDevice(), "system");

        const auto connections = JackConnections();
        const auto ownInputs =
            std::count_if(connections.begin(), connections.end(),
                          [](const auto& entry) { return entry.first.starts_with("morvane:in_"); });
        EXPECT_EQ(ownInputs, test.expectedInputs);
        std::vector<std::string> expectedNames;
        for (int number = 1; number <= test.expectedInputs; ++number) {
            const std::string port = "morvane:in_" + std::to_string(number);
            const std::string capture = "system:capture_" + std::to_string(number);
            const auto expected = number <= test.capturePorts ? std::vector<std::string>{capture}
                                                              : std::vector<std::string>{};
            ASSERT_EQ(connections.count(port), 1u) << port << " missing";
            EXPECT_EQ(connections.at(port), expected) << port;
            expectedNames.push_back(number <= test.capturePorts ? capture : "");
        }
        EXPECT_EQ(connection.GetInputChannelNames(), expectedNames);
        for (const char* port : {"morvane:out_1", "morvane:out_2"})
            EXPECT_EQ(connections.count(port), 1u) << port;

        ASSERT_TRUE(recorder.WaitForBlock());
        EXPECT_EQ(recorder.lastBlockInputs.load(), test.expectedInputs);
        EXPECT_EQ(recorder.lastBlockOutputs.load(), 2);
    }
}

// A set-up kept from a start with fewer inputs, or with a channel choice of
// its own, still opens every input the device has now.
TEST(AudioConnectionOnItsOwnJackServer, ASavedSetupOpensEveryInputTheDeviceHasNow) {
    if (!JackdIsInstalled())
        GTEST_SKIP() << "jackd is not installed";
    const OwnJackServer server(4);
    ASSERT_TRUE(server.IsRunning()) << server.Output().toStdString();
    const std::string devices =
        "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
        "audioInputDeviceName=\"system\" audioDeviceRate=\"44100.0\"";
    for (const std::string& setup : {devices + "/>", devices + " audioDeviceInChans=\"11\"/>"}) {
        SCOPED_TRACE(setup);
        AudioCallbackRecorder recorder;
        const AudioConnection connection(recorder.MakeCallback(), setup);
        EXPECT_EQ(connection.GetRestoreProblem(), "");
        ASSERT_EQ(recorder.prepares.size(), 1u);
        EXPECT_EQ(recorder.prepares.front().inputs, 4);
        EXPECT_EQ(connection.GetInputChannelNames().size(), 4u);
    }
}

// The server going away mid-session ends the device as a stop would: the
// callback hears of it once, and the connection has no device left.
TEST(AudioConnectionOnItsOwnJackServer, AServerThatGoesAwayStopsTheDevice) {
    if (!JackdIsInstalled())
        GTEST_SKIP() << "jackd is not installed";
    OwnJackServer server(2);
    ASSERT_TRUE(server.IsRunning()) << server.Output().toStdString();
    AudioCallbackRecorder recorder;
    AudioConnection connection(recorder.MakeCallback());
    ASSERT_TRUE(recorder.WaitForBlock());

    server.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connection.HasOpenDevice(); }, 10000));
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"The JACK server has shut down"});
    EXPECT_TRUE(connection.GetInputChannelNames().empty());
    connection.Stop();
    EXPECT_EQ(recorder.stops, 1);
}

// Start-up without any JACK server: the connection falls back to ALSA's default
// devices or to none, and never fails. Runs in a child process whose
// JACK_DEFAULT_SERVER names a server that does not exist, so it does not depend
// on whether this machine runs one.
constexpr char kChildVariable[] = "MORVANE_TEST_NO_JACK_CHILD";

TEST(AudioConnectionWithoutJack, StartsWithoutFailing) {
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "runs as the parent only";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                       QStringLiteral("morvane-absent-%1").arg(QCoreApplication::applicationPid()));
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AudioConnectionWithoutJack.ChildProcess")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString childOutput = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << childOutput.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << childOutput.toStdString();
    EXPECT_TRUE(childOutput.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << childOutput.toStdString();
}

TEST(AudioConnectionWithoutJack, ChildProcess) {
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "runs in the child of StartsWithoutFailing";
    ASSERT_FALSE(JackServerIsRunning());

    AudioCallbackRecorder recorder;
    CapturedOutput output(1);
    auto connection = std::make_unique<AudioConnection>(recorder.MakeCallback());
    const bool open = connection->HasOpenDevice();
    std::cerr << "device open without JACK: " << (open ? "yes (ALSA)" : "no") << std::endl;

    // Prepared exactly when a device runs; never with the JACK server's name.
    EXPECT_EQ(recorder.prepares.size(), open ? 1u : 0u);
    if (!open) {
        EXPECT_EQ(connection->GetSelectedInputDevice(), "");
        EXPECT_EQ(connection->GetSelectedOutputDevice(), "");
        EXPECT_TRUE(DeviceLines(output.Text()).empty());
    }
    for (const auto& name : connection->GetOutputDevices())
        EXPECT_NE(name, "system");

    // Every operation stays harmless without a device.
    connection->PlayTestSound();
    connection->SetInputOutputDevices("", "");
    EXPECT_FALSE(connection->HasOpenDevice());
    connection->Stop();
    connection.reset();
    EXPECT_EQ(recorder.stops, open ? 1 : 0);
}

}  // namespace
