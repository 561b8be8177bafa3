// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences view model over a real audio connection on the JACK server
// named by JACK_DEFAULT_SERVER.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "audio_callback_recorder.h"
#include "audio_connection.h"
#include "jack_test_support.h"
#include "plugin_file_locations.h"
#include "preferences_view_model.h"
#include "qml_audio_engine.h"
#include "tolvik.h"

using quorvin::marnic::AudioConnection;
using quorvin::marnic::plugin_blacklist_persistence_file_url;
using quorvin::marnic::PreferencesViewModel;
using quorvin::marnic::QmlAudioEngine;

namespace {

// Every signal of the view model, in the order they were emitted.
class SignalLog {
public:
    // Each recorder lambda captures the signal's short name, so the log keeps the order of
    // emission across all six notifying signals; the connections have no context object and last
    // as long as the model.
    explicit SignalLog(PreferencesViewModel& model) {
        const auto record = [this](const char* name) {
            return [this, name] { names.emplace_back(name); };
        };
        QObject::connect(&model, &PreferencesViewModel::audioEngineChanged, record("audioEngine"));
        QObject::connect(&model, &PreferencesViewModel::inputDevicesChanged,
                         record("inputDevices"));
        QObject::connect(&model, &PreferencesViewModel::outputDevicesChanged,
                         record("outputDevices"));
        QObject::connect(&model, &PreferencesViewModel::activeInputDeviceIndexChanged,
                         record("activeInput"));
        QObject::connect(&model, &PreferencesViewModel::activeOutputDeviceIndexChanged,
                         record("activeOutput"));
        QObject::connect(&model, &PreferencesViewModel::inputChannelNamesChanged,
                         record("inputChannels"));
    }
    std::vector<std::string> names;
};

// With no audio engine set, every call returns without touching a list or an index, so no signal
// fires and both indices stay at -1.
TEST(PreferencesViewModelWithoutEngine, StartsEmptyAndIgnoresEveryCall) {
    PreferencesViewModel model;
    SignalLog log(model);

    model.fetchAudioDevices();
    model.selectInputDeviceAtIndex(0);
    model.selectOutputDeviceAtIndex(0);
    model.playTestSound();

    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(model.GetInputDevices().isEmpty());
    EXPECT_TRUE(model.GetOutputDevices().isEmpty());
    EXPECT_TRUE(model.GetInputChannelNames().isEmpty());
    EXPECT_EQ(model.GetActiveInputDeviceIndex(), -1);
    EXPECT_EQ(model.GetActiveOutputDeviceIndex(), -1);
    // The formats the scanner looks for on Linux, whatever it found.
    EXPECT_EQ(model.getSupportedPlugins(), QStringLiteral("VST3 and LV2"));
}

// "Rescan All": the scanner's record of failed plug-ins goes, so that the next
// scan tries them again; without a record there is nothing to do.
TEST(PreferencesViewModelWithoutEngine, ForgetsFailedPlugins) {
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Redirects the data location so the record path resolves into the temporary folder; the next
    // assertion proves that before anything is written.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString record = plugin_blacklist_persistence_file_url().toLocalFile();
    ASSERT_TRUE(record.startsWith(data.path()));
    QDir().mkpath(QFileInfo(record).path());
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One line in the record's own format, enough for the file to exist and be removed.
    file.write("VST3 1 2 crashed /usr/lib/vst3/Crashing.vst3 -\n");
    file.close();

    PreferencesViewModel model;
    // The first call removes the record; the second finds none and still answers true, since there
    // is nothing left to forget.
    EXPECT_TRUE(model.forgetFailedPlugins());
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_TRUE(model.forgetFailedPlugins());
    // Restores the caller's value; an assertion that fails earlier returns before this line and
    // leaves the variable pointing at the removed folder.
    qputenv("XDG_DATA_HOME", saved);
}

class PreferencesViewModelOnJack : public testing::Test {
protected:
    // The order matters: skip without a server, register the second client before the connection
    // opens so each side lists two devices, then open the connection on the recorder's callback
    // and wrap it with the engine for the model.
    void SetUp() override {
        if (!JackServerIsRunning())
            GTEST_SKIP() << "no JACK server; start one and set JACK_DEFAULT_SERVER";
        // A second client: two devices on each side.
        delayClient_ = std::make_unique<JackDelayClient>();
        ASSERT_TRUE(delayClient_->WaitUntilRegistered());
        connection_ = std::make_unique<AudioConnection>(recorder_.MakeCallback());
        ASSERT_TRUE(connection_->HasOpenDevice());
        audioEngine_ = std::make_unique<QmlAudioEngine>(*engine_, *connection_);
        model_.SetAudioEngine(audioEngine_.get());
    }

    // Answers -1 for a name not listed, which the select calls take as no device on that side.
    int InputIndexOf(const char* name) const {
        return static_cast<int>(model_.GetInputDevices().indexOf(QString::fromLatin1(name)));
    }
    int OutputIndexOf(const char* name) const {
        return static_cast<int>(model_.GetOutputDevices().indexOf(QString::fromLatin1(name)));
    }
    // The inputs of the `system` device: one per capture port of the server, two
    // at least; the ones past its capture ports have no port to be named after.
    static QStringList SystemInputNames() {
        // With 2 capture ports and 2 input ports the names are "Input 1 (system:capture_1)" and
        // "Input 2 (system:capture_2)"; with 4 input ports, "Input 3" and "Input 4" follow without
        // a port.
        const int capturePorts = JackSystemCapturePorts();
        QStringList names;
        for (int number = 1; number <= JackSystemInputPorts(); ++number) {
            names << (number <= capturePorts
                          ? QStringLiteral("Input %1 (system:capture_%1)").arg(number)
                          : QStringLiteral("Input %1").arg(number));
        }
        return names;
    }

    // Declared first so it is destroyed last, after the connection and the QML engine that use it;
    // model_, declared last, is destroyed first and so never holds a pointer to a destroyed
    // engine.
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine_{
        tolvik_audio_engine_create(), &tolvik_audio_engine_release};
    AudioCallbackRecorder recorder_;
    std::unique_ptr<JackDelayClient> delayClient_;
    std::unique_ptr<AudioConnection> connection_;
    std::unique_ptr<QmlAudioEngine> audioEngine_;
    PreferencesViewModel model_;
};

TEST_F(PreferencesViewModelOnJack, NotifiesAnEngineChangeOnlyWhenTheEngineChanges) {
    QSignalSpy changed(&model_, &PreferencesViewModel::audioEngineChanged);
    // SetUp already gave the model this engine, so setting it again is no change and emits
    // nothing; only the switch to nullptr notifies.
    model_.SetAudioEngine(audioEngine_.get());
    EXPECT_EQ(changed.count(), 0);
    model_.SetAudioEngine(nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model_.GetAudioEngine(), nullptr);
}

TEST_F(PreferencesViewModelOnJack, FetchListsTheDevicesThenMarksTheOnesInUse) {
    SignalLog log(model_);
    model_.fetchAudioDevices();

    // The lists come first and the in-use marks after, so an index always refers to a list already
    // published.
    EXPECT_EQ(log.names, (std::vector<std::string>{"inputDevices", "outputDevices", "activeInput",
                                                   "activeOutput", "inputChannels"}));
    for (const QStringList& names : {model_.GetInputDevices(), model_.GetOutputDevices()}) {
        EXPECT_TRUE(names.contains(QStringLiteral("system"))) << names.join(',').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("jack_delay"))) << names.join(',').toStdString();
    }
    EXPECT_EQ(model_.GetActiveInputDeviceIndex(), InputIndexOf("system"));
    EXPECT_EQ(model_.GetActiveOutputDeviceIndex(), OutputIndexOf("system"));
    // The one prepare is the device opened in SetUp; fetching only reads.
    EXPECT_EQ(recorder_.prepares.size(), 1u) << "listing must not restart the device";
}

TEST_F(PreferencesViewModelOnJack, SelectingAnOutputWithNoInputSwitchesToThatOutputAlone) {
    model_.fetchAudioDevices();
    const int delayOutput = OutputIndexOf("jack_delay");
    ASSERT_GE(delayOutput, 0);

    QSignalSpy inputChanged(&model_, &PreferencesViewModel::activeInputDeviceIndexChanged);
    QSignalSpy outputChanged(&model_, &PreferencesViewModel::activeOutputDeviceIndexChanged);
    // Dropping the input restarts the device with no inputs and applies the current output again,
    // which counts as the first stop.
    model_.selectInputDeviceAtIndex(-1);
    EXPECT_EQ(inputChanged.count(), 1);
    EXPECT_EQ(recorder_.prepares.back().inputs, 0);
    EXPECT_EQ(connection_->GetSelectedOutputDevice(), "system")
        << "the current output is applied again";

    model_.selectOutputDeviceAtIndex(delayOutput);
    EXPECT_EQ(outputChanged.count(), 1);
    // Two stops: one for the input switch, one for the output switch.
    EXPECT_EQ(recorder_.stops, 2);
    EXPECT_EQ(connection_->GetSelectedInputDevice(), "");
    EXPECT_EQ(connection_->GetSelectedOutputDevice(), "jack_delay");
    EXPECT_EQ(recorder_.prepares.back().inputs, 0);
    EXPECT_GE(recorder_.prepares.back().outputs, 1);
    const auto connections = JackConnections();
    // The client's first output is now patched to the delay client alone, proving the switch
    // reached the server.
    EXPECT_EQ(connections.at("morvane:out_1"), std::vector<std::string>{"jack_delay:in"});

    // Read back from the device, the selection is what was picked.
    model_.fetchAudioDevices();
    // Fetching again reads the selection back from the device, so -1 means the device really has
    // no input open.
    EXPECT_EQ(model_.GetActiveInputDeviceIndex(), -1);
    EXPECT_EQ(model_.GetActiveOutputDeviceIndex(), OutputIndexOf("jack_delay"));
}

// Each input the open device offers, named after the port it comes from where
// it has one; read again after every switch, and notified only when it differs.
TEST_F(PreferencesViewModelOnJack, ListsTheInputsOfTheOpenDevice) {
    model_.fetchAudioDevices();
    const QStringList systemInputs = SystemInputNames();
    EXPECT_EQ(model_.GetInputChannelNames(), systemInputs);

    struct Step {
        const char* inputDevice;  // nullptr: none
        QStringList expected;
    };
    // jack_delay has one output: its port and a second one to patch by hand.
    const std::vector<Step> steps = {{"jack_delay", {"Input 1 (jack_delay:out)", "Input 2"}},
                                     {nullptr, {}},
                                     {"system", systemInputs}};
    // Each step switches the input and expects exactly one change notice, since every step's list
    // differs from the one before it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.inputDevice != nullptr ? step.inputDevice : "no input");
        QSignalSpy changed(&model_, &PreferencesViewModel::inputChannelNamesChanged);
        model_.selectInputDeviceAtIndex(step.inputDevice != nullptr ? InputIndexOf(step.inputDevice)
                                                                    : -1);
        EXPECT_EQ(model_.GetInputChannelNames(), step.expected);
        EXPECT_EQ(changed.count(), 1);
        // The device is prepared with as many inputs as names are listed, zero for no input.
        EXPECT_EQ(recorder_.prepares.back().inputs, step.expected.size());
    }
    // Another output leaves the inputs as they are.
    QSignalSpy changed(&model_, &PreferencesViewModel::inputChannelNamesChanged);
    model_.selectOutputDeviceAtIndex(OutputIndexOf("jack_delay"));
    // An output switch leaves the input list as it was, so no notice is emitted.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PreferencesViewModelOnJack, AnIndexOutsideTheListOpensNoDeviceOnThatSide) {
    model_.fetchAudioDevices();

    // An index equal to the list's size is just past its end, so no output opens while the input
    // stays on system.
    model_.selectOutputDeviceAtIndex(static_cast<int>(model_.GetOutputDevices().size()));
    EXPECT_EQ(connection_->GetSelectedInputDevice(), "system");
    EXPECT_EQ(connection_->GetSelectedOutputDevice(), "");
    EXPECT_EQ(recorder_.prepares.back().inputs, JackSystemInputPorts());
    EXPECT_EQ(recorder_.prepares.back().outputs, 0);

    // Nothing left on either side: no device at all, and none is marked in use.
    model_.selectInputDeviceAtIndex(-1);
    // With neither side selected no device is open, yet the test sound and a new fetch still run;
    // the device lists still come from the server while neither index is marked in use.
    EXPECT_FALSE(connection_->HasOpenDevice());
    model_.playTestSound();
    model_.fetchAudioDevices();
    EXPECT_FALSE(model_.GetInputDevices().isEmpty());
    EXPECT_EQ(model_.GetActiveInputDeviceIndex(), -1);
    EXPECT_EQ(model_.GetActiveOutputDeviceIndex(), -1);
}

}  // namespace
