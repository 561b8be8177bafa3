// SPDX-License-Identifier: GPL-3.0-or-later
// Real plug-ins from the system: the scanner program run through the dispatcher,
// the list read back, and hosted instances that process and restore their state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "audio_plugin_description.h"
#include "audio_plugin_instance.h"
#include "audio_plugin_loader.h"
#include "audio_plugin_scanner.h"
#include "process_plugin.h"

namespace quorvin::marnic {
namespace {

using namespace std::chrono_literals;

// Returns the whole file as text. A file that cannot be opened yields an empty string, so the find
// checks made on it simply fail.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls like the application's tick, keeping Qt's (and so JUCE's) loop running.
AudioPluginScanner::Outcome WaitForOutcome(AudioPluginScanner& scanner) {
    // Allows two minutes for a full scan of the folders. On timeout the caller gets an empty
    // outcome.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Update returns a non-null outcome only once the scan has finished.
        if (auto outcome = scanner.Update())
            return outcome;
        QCoreApplication::processEvents();
        QThread::msleep(8);
    }
    // An empty outcome carrying the same release function. Callers read it as a timeout, and
    // SetUpTestSuite turns it into -1.
    return AudioPluginScanner::Outcome(nullptr, &sarnet_update_release);
}

// Returns the first description matching both name and format, or null.
std::shared_ptr<AbstractPluginDescription> Find(const AudioPluginScanner& scanner,
                                                const std::string& name,
                                                const std::string& format) {
    for (const auto& description : scanner.GetPluginDescriptions()) {
        if (description->GetName() == name && description->GetFormatName() == format)
            return description;
    }
    return nullptr;
}

// One scan for the whole suite: it is the expensive part.
class ScannedPlugins : public testing::Test {
protected:
    // The statics are heap objects created here and deleted in TearDownTestSuite. The folder name
    // carries the process id, so concurrent runs do not share files. RestoredState derives from
    // this fixture, so its suite runs this set-up, and a scan, of its own.
    static void SetUpTestSuite() {
        folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("marnic-scan-" + std::to_string(getpid())));
        std::filesystem::create_directories(*folder_);
        // The list file does not exist yet, so the scanner starts with only the built-in effects,
        // which the first test counts.
        scanner_ = new AudioPluginScanner(KnownFile());
        builtInsOnly_ = scanner_->GetPluginDescriptions().size();
        // Captures stdout across the scan so the tests can search the scanner's log.
        // GetCapturedStdout below ends the capture.
        testing::internal::CaptureStdout();
        // Scans the system VST3 folder and the folder holding the plug-in that aborts on load.
        // Found plug-ins go to KnownFile and crashes to CrashedFile.
        scanner_->ScanPlugins(MORVANE_SCANNER_EXECUTABLE, KnownFile(), CrashedFile(),
                              {"/usr/lib/vst3", MORVANE_CRASHING_PLUGIN_FOLDER});
        auto outcome = WaitForOutcome(*scanner_);
        log_ = new std::string(testing::internal::GetCapturedStdout());
        // -1 marks a scan that timed out.
        outcomeCode_ = outcome ? *outcome : -1;
    }
    static void TearDownTestSuite() {
        delete scanner_;
        std::filesystem::remove_all(*folder_);
        delete folder_;
        delete log_;
    }
    // Both files live in a data subfolder of the per-run folder and are removed with it at
    // teardown.
    static std::string KnownFile() { return (*folder_ / "data" / "known_plugins.xml").string(); }
    static std::string CrashedFile() {
        return (*folder_ / "data" / "plugins_crashed_during_scan.txt").string();
    }

    // Shared by every test in the suite, so a test sees what the earlier ones left. The
    // second-scan and cancel tests rely on the first scan having recorded its results.
    static inline std::filesystem::path* folder_ = nullptr;
    static inline AudioPluginScanner* scanner_ = nullptr;
    static inline std::string* log_ = nullptr;
    static inline std::size_t builtInsOnly_ = 0;
    static inline int outcomeCode_ = -1;
};

TEST_F(ScannedPlugins, ScanSurvivesACrashingPluginAndListsTheGoodOnes) {
    EXPECT_EQ(builtInsOnly_, 8u) << "without a list file only the built-in effects are offered";
    EXPECT_EQ(outcomeCode_, SARNET_OUTCOME_SUCCEEDED) << *log_;
    // The crash stays on record, and the plug-in is not offered.
    EXPECT_NE(ReadFile(CrashedFile()).find(MORVANE_CRASHING_PLUGIN_BUNDLE), std::string::npos)
        << *log_;
    // The log must show each stage: the format announced, the plug-in added with its vendor, and
    // the list collected.
    EXPECT_NE(log_->find("===== Supported audio plugin format found: VST3 ====="),
              std::string::npos);
    EXPECT_NE(log_->find("VST3 plugin added: ZamCompX2 by Damien Zammit"), std::string::npos)
        << *log_;
    EXPECT_NE(log_->find("===== Plugin list collected ====="), std::string::npos);

    const auto& descriptions = scanner_->GetPluginDescriptions();
    ASSERT_GT(descriptions.size(), 8u + 17u);
    EXPECT_NE(Find(*scanner_, "ZamCompX2", "VST3"), nullptr);
    // The same plug-in is listed once per format, as separate descriptions.
    EXPECT_NE(Find(*scanner_, "ZamCompX2", "LV2"), nullptr);
    // The aborting plug-in must not appear under any format.
    for (const auto& description : descriptions)
        EXPECT_EQ(description->GetName().find("CrashingPlugin"), std::string::npos);
    // The built-in effects close the list, in their fixed order.
    const std::vector<std::string> tail{"Compressor",  "De-Esser", "Gain",       "High-Pass Filter",
                                        "Hum Removal", "Limiter",  "Noise Gate", "Noise Reduction"};
    // Indexes from the end: with N descriptions, tail[i] sits at N - 8 + i.
    for (std::size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(descriptions[descriptions.size() - tail.size() + i]->GetName(), tail[i]);

    const auto zam = Find(*scanner_, "ZamCompX2", "VST3");
    // A lookup by portable id returns the very same shared description object.
    EXPECT_EQ(scanner_->GetPluginDescriptionById(zam->GetPortableId()), zam);
    // A built-in effect is found by its MorvaneFX: id, and an unknown id gives null.
    EXPECT_EQ(scanner_->GetPluginDescriptionById("MorvaneFX:Gain")->GetName(), "Gain");
    EXPECT_EQ(scanner_->GetPluginDescriptionById("VST3-Nothing-0-0"), nullptr);
}

// Runs a second scan over the same files. The crash recorded by the first scan must keep the
// scanner from trying that plug-in again, so no crash line appears.
TEST_F(ScannedPlugins, ASecondScanSkipsTheRecordedCrash) {
    const std::string before = ReadFile(KnownFile());
    testing::internal::CaptureStdout();
    scanner_->ScanPlugins(MORVANE_SCANNER_EXECUTABLE, KnownFile(), CrashedFile(),
                          {"/usr/lib/vst3", MORVANE_CRASHING_PLUGIN_FOLDER});
    auto outcome = WaitForOutcome(*scanner_);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(*outcome, SARNET_OUTCOME_SUCCEEDED);
    EXPECT_EQ(log.find("plugin crashed during scan"), std::string::npos) << log;
    EXPECT_NE(Find(*scanner_, "ZamCompX2", "VST3"), nullptr);
}

TEST_F(ScannedPlugins, CancelledScanStillReloadsTheList) {
    // Starts /bin/sleep in place of the scanner program, with "30" where the list file goes, and
    // cancels at once. The outcome must be the cancelled code.
    scanner_->ScanPlugins("/bin/sleep", "30", "", {});
    scanner_->CancelPluginScan();
    auto outcome = WaitForOutcome(*scanner_);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(*outcome, SARNET_OUTCOME_CANCELLED);
    // The plug-in recorded by the suite's earlier scan must still be listed after the cancel.
    EXPECT_NE(Find(*scanner_, "ZamCompX2", "VST3"), nullptr);
}

// Offered as effects: exactly the plug-ins with an audio input and an audio
// output, whatever their category says.
TEST(KnownPluginList, EffectsAreWhatTakesAndGivesAudio) {
    // Each row holds the description's instrument flag, its channel counts, and the reason the
    // scanner must log for it.
    struct Case {
        const char* name;
        bool instrument;
        int inputs;
        int outputs;
        const char* ignored;  // the reason logged, or null when offered
    };
    // A plug-in flagged as an instrument but with one input and one output is still offered, so
    // the channels decide. Synth gets the instrument reason; the others lacking an input or output
    // get the generic one.
    const Case cases[] = {
        {"Effect", false, 2, 2, nullptr},
        {"EffectCallingItselfAnInstrument", true, 1, 1, nullptr},
        {"Synth", true, 0, 2, "(Instruments are not supported)"},
        {"Generator", false, 0, 1, "(Effects need an audio input and output)"},
        {"MidiTool", false, 0, 0, "(Effects need an audio input and output)"},
        {"Analyser", false, 2, 0, "(Effects need an audio input and output)"},
    };
    juce::KnownPluginList list;
    for (const auto& c : cases) {
        juce::PluginDescription description;
        description.name = c.name;
        description.manufacturerName = "Tests";
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = juce::String("/nowhere/") + c.name + ".vst3";
        description.uniqueId = description.deprecatedUid = static_cast<int>(std::strlen(c.name));
        description.isInstrument = c.instrument;
        description.numInputChannels = c.inputs;
        description.numOutputChannels = c.outputs;
        list.addType(description);
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("marnic-effects-" + std::to_string(getpid()) + ".xml");
    // Writes the list as XML to a per-process temp file, which the scanner's constructor then
    // reads.
    ASSERT_TRUE(list.createXml()->writeTo(juce::File(path.string())));
    // Capture starts before construction because the constructor logs each ignored plug-in.
    testing::internal::CaptureStdout();
    AudioPluginScanner scanner(path.string());
    const std::string log = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);
    for (const auto& c : cases) {
        // A plug-in is offered exactly when its row gives no reason. Each ignored one needs a log
        // line such as "VST3 plugin ignored: Synth by Tests (Instruments are not supported)".
        EXPECT_EQ(Find(scanner, c.name, "VST3") != nullptr, c.ignored == nullptr) << c.name;
        if (c.ignored != nullptr) {
            EXPECT_NE(
                log.find(std::string("VST3 plugin ignored: ") + c.name + " by Tests " + c.ignored),
                std::string::npos)
                << log;
        }
    }
}

std::vector<float> Noise(std::size_t count) {
    // Fixed seed 3, so every call returns the same samples, and buffers from separate calls
    // compare equal. The ±0.8 range stays below full scale.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> distribution(-0.8f, 0.8f);
    std::vector<float> samples(count);
    for (auto& sample : samples)
        sample = distribution(random);
    return samples;
}

std::pair<std::unique_ptr<AbstractPluginInstance>, std::unique_ptr<AbstractPluginInstance>>
CreatePair(const AbstractPluginDescription& description, const AudioPluginLoader& loader) {
    // Two separate instances of one description, both at 44100 Hz, two channels, 256-frame blocks.
    return {description.CreatePluginInstance(loader, 44100.0, 2, 256),
            description.CreatePluginInstance(loader, 44100.0, 2, 256)};
}

// Settings that differ from the defaults: every parameter at a quarter of its range.
void ChangeEveryParameter(AbstractPluginInstance& instance) {
    // 0.25 is in JUCE's normalised 0 to 1 range, so each parameter lands a quarter of the way up
    // whatever its real range. The cast relies on a hosted instance.
    for (auto* parameter :
         static_cast<AudioPluginInstance&>(instance).GetProcessor()->getParameters()) {
        parameter->setValueNotifyingHost(0.25f);
    }
}

// Takes the format name as its parameter. As a ScannedPlugins, it searches its own suite's scanned
// list.
class RestoredState : public ScannedPlugins, public testing::WithParamInterface<const char*> {};

TEST_P(RestoredState, ProcessesIdentically) {
    AudioPluginLoader loader;
    const auto description = Find(*scanner_, "ZamCompX2", GetParam());
    ASSERT_NE(description, nullptr);
    auto [first, second] = CreatePair(*description, loader);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetPluginDescription()->GetName(), "ZamCompX2");

    ChangeEveryParameter(*first);
    // Changes made through the processor must raise the state-changed flag, and the reset must
    // clear it.
    EXPECT_TRUE(first->HasPluginStateChanged());
    first->ResetPluginStateChangeFlag();
    EXPECT_FALSE(first->HasPluginStateChanged());
    // Hosted processors take parameter changes with their next block: run one on
    // each side after the settings arrive, so both have the same history.
    const auto warmUp = Noise(2 * 256);
    auto firstWarmUp = warmUp;
    process_plugin(first.get(), firstWarmUp.data(), 2, 256);
    // Copies the state after the first instance has taken its settings in, then gives the second
    // the same warm-up block, so both start from the same history.
    first->CopyPluginStateTo(*second);
    auto secondWarmUp = warmUp;
    process_plugin(second.get(), secondWarmUp.data(), 2, 256);

    const auto input = Noise(2 * 256);
    bool changedSomething = false;
    // Eight blocks of the same input; each side gets its own copy because processing is in place.
    for (int block = 0; block < 8; ++block) {
        auto a = input;
        auto b = input;
        process_plugin(first.get(), a.data(), 2, 256);
        process_plugin(second.get(), b.data(), 2, 256);
        // Exact float equality: a restored state must give identical output, block by block.
        ASSERT_EQ(a, b) << "block " << block;
        // Equal outputs would prove nothing from a pass-through, so the plug-in must alter the
        // signal at least once.
        changedSomething = changedSomething || a != input;
    }
    EXPECT_TRUE(changedSomething);
}

// Runs the test once for the VST3 listing and once for the LV2 one.
INSTANTIATE_TEST_SUITE_P(Formats, RestoredState, testing::Values("VST3", "LV2"));

TEST_F(ScannedPlugins, Lv2PluginIsCreatedProcessedAndRestored) {
    AudioPluginLoader loader;
    const auto description = Find(*scanner_, "ZamCompX2", "LV2");
    ASSERT_NE(description, nullptr);
    auto [first, second] = CreatePair(*description, loader);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetPluginDescription()->GetFormatName(), "LV2");
    const auto input = Noise(2 * 256);
    auto samples = input;
    process_plugin(first.get(), samples.data(), 2, 256);
    // The processed block must contain no NaN or infinity.
    for (float sample : samples)
        ASSERT_TRUE(std::isfinite(sample));
    const auto state = first->GetPluginState();
    ASSERT_FALSE(state.empty());
    second->SetPluginState(state);
    // The state moved into a fresh instance must read back byte for byte.
    EXPECT_EQ(second->GetPluginState(), state);
}

// The scanner lists LV2 plug-ins from LV2_PATH; the host must find them there too.
TEST(PluginDescriptions, Lv2PluginOnLv2PathIsCreated) {
    // Builds an LV2 bundle in a per-process temp folder from a system bundle's two TTL files, with
    // a new URI and library name. LV2_PATH is then pointed at it.
    const auto folder =
        std::filesystem::temp_directory_path() / ("marnic-lv2-path-" + std::to_string(getpid()));
    const auto bundle = folder / "good.lv2";
    std::filesystem::create_directories(bundle);
    for (const char* ttl : {"manifest.ttl", "plugin.ttl"}) {
        std::string text = ReadFile(std::string("/usr/lib/lv2/amp-swh.lv2/") + ttl);
        // Replaces every "swh:amp " (8 characters) with the test URI in angle brackets. Each
        // search restarts from the beginning, which ends because the replacement does not contain
        // the pattern.
        for (auto at = text.find("swh:amp "); at != std::string::npos; at = text.find("swh:amp "))
            text.replace(at, 8, "<urn:morvane:test:good> ");
        // Only the first occurrence of the 15-character library name is renamed; a file without it
        // is written unchanged.
        const auto library = text.find("plugin-linux.so");
        if (library != std::string::npos)
            text.replace(library, 15, "library.so");
        std::ofstream(bundle / ttl) << text;
    }
    // The library comes from a build-time path, stored under the name the edited TTL now points
    // to.
    std::filesystem::copy_file(MORVANE_TEST_LV2_LIBRARY, bundle / "library.so");
    // The third argument 1 overwrites any LV2_PATH already set.
    setenv("LV2_PATH", folder.c_str(), 1);
    juce::PluginDescription good;
    good.name = "Good";
    good.pluginFormatName = "LV2";
    good.fileOrIdentifier = "urn:morvane:test:good";
    {
        AudioPluginLoader loader;
        EXPECT_NE(AudioPluginDescription(good).CreatePluginInstance(loader, 44100.0, 2, 256),
                  nullptr);
    }
    unsetenv("LV2_PATH");
    std::filesystem::remove_all(folder);
}

TEST(PluginDescriptions, UnloadablePluginGivesNoInstance) {
    juce::PluginDescription missing;
    missing.name = "Missing";
    missing.pluginFormatName = "VST3";
    missing.fileOrIdentifier = "/nonexistent/Missing.vst3";
    AudioPluginLoader loader;
    testing::internal::CaptureStdout();
    // An identifier naming no file must give a null instance and an error line naming the plug-in.
    auto instance = AudioPluginDescription(missing).CreatePluginInstance(loader, 44100.0, 2, 256);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(instance, nullptr);
    EXPECT_NE(log.find("[ERROR] failed to create plugin instance for 'Missing': "),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace quorvin::marnic
