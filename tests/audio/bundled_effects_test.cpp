// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "audio_plugin_loader.h"
#include "bundled_compressor_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "process_plugin.h"

namespace quorvin::marnic {
namespace {

std::vector<uint8_t> StateOf(const std::vector<double>& values) {
    std::vector<uint8_t> bytes;
    for (double value : values) {
        const auto bits = std::bit_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

std::vector<double> ValuesOf(const BundledEffectInstance& effect) {
    std::vector<double> values;
    for (const auto& parameter : effect.GetParameters())
        values.push_back(parameter.GetCurrentValue());
    return values;
}

std::vector<float> Noise(std::size_t count, float amplitude = 0.9f) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (auto& sample : samples)
        sample = distribution(random);
    return samples;
}

const AudioPluginLoader& Loader() {
    static const auto* loader = new AudioPluginLoader();
    return *loader;
}

std::unique_ptr<BundledEffectInstance> Create(
    const std::shared_ptr<BundledEffectDescription>& description, int channels = 2,
    int blockSize = 256) {
    auto instance = description->CreatePluginInstance(Loader(), 44100.0, channels, blockSize);
    return std::unique_ptr<BundledEffectInstance>(
        static_cast<BundledEffectInstance*>(instance.release()));
}

TEST(BundledEffects, DescriptionsAndDefaultStates) {
    struct Case {
        std::shared_ptr<BundledEffectDescription> description;
        const char* id;
        const char* name;
        const char* lowercase;
        std::vector<double> defaults;
    };
    const Case cases[] = {
        {BundledCompressorInstance::CreatePluginDescription(),
         "MorvaneFX:Compressor",
         "Compressor",
         "compressor",
         {-20, 2, 10, 250, 5}},
        {BundledNoiseGateInstance::CreatePluginDescription(),
         "MorvaneFX:NoiseGate",
         "Noise Gate",
         "noise gate",
         {-40, 10, 200, 1000}},
        {BundledLimiterInstance::CreatePluginDescription(),
         "MorvaneFX:Limiter",
         "Limiter",
         "limiter",
         {0, 0}},
        {BundledGainInstance::CreatePluginDescription(), "MorvaneFX:Gain", "Gain", "gain", {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.description->GetPortableId(), c.id);
        EXPECT_EQ(c.description->GetName(), c.name);
        EXPECT_EQ(c.description->GetNameLowercase(), c.lowercase);
        EXPECT_EQ(c.description->GetFormatName(), "Built-in");
        EXPECT_EQ(c.description->GetCategory(), "Built-in Effect");
        EXPECT_EQ(c.description->GetManufacturerName(), "Yarrowick");
        EXPECT_EQ(c.description->GetManufacturerNameLowercase(), "yarrowick");
        EXPECT_EQ(c.description->GetVersion(), "0.4.0");
        EXPECT_TRUE(c.description->PortableIdMatches(c.id));
        EXPECT_FALSE(c.description->PortableIdMatches(c.lowercase));

        auto effect = Create(c.description);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetPluginState(), StateOf(c.defaults));
        EXPECT_EQ(effect->GetPluginDescription()->GetPortableId(), c.id);
        EXPECT_FALSE(effect->HasPluginStateChanged());
    }
    EXPECT_EQ(BundledEffectDescription("MorvaneFX:Chorus", "Chorus", "0.4.0")
                  .CreatePluginInstance(Loader(), 44100, 2, 256),
              nullptr);
}

TEST(BundledEffects, StateRestoreClampsAndIgnoresBrokenLengths) {
    auto compressor = Create(BundledCompressorInstance::CreatePluginDescription());
    // Two values: only Threshold and Ratio change.
    compressor->SetPluginState(StateOf({-30, 4}));
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-30, 4, 10, 250, 5}));
    // Out of range on both sides, plus an extra value that is ignored.
    compressor->SetPluginState(StateOf({-90, 31, 400, -1, 24.5, 99}));
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 30, 300, 0, 24}));
    // Not a multiple of 8 bytes: nothing changes.
    auto twelve = StateOf({-10, -10});
    twelve.resize(12);
    compressor->SetPluginState(twelve);
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 30, 300, 0, 24}));
    // NaN has no place in a range: that value keeps what it had.
    compressor->SetPluginState(StateOf({std::numeric_limits<double>::quiet_NaN(), 3}));
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 3, 300, 0, 24}));
    EXPECT_FALSE(compressor->HasPluginStateChanged());

    auto limiter = Create(BundledLimiterInstance::CreatePluginDescription());
    limiter->SetPluginState(StateOf({10}));
    EXPECT_EQ(ValuesOf(*limiter), (std::vector<double>{0, 0}));

    // A state written by one instance gives another the same settings.
    auto other = Create(BundledCompressorInstance::CreatePluginDescription());
    compressor->CopyPluginStateTo(*other);
    EXPECT_EQ(other->GetPluginState(), compressor->GetPluginState());
}

TEST(BundledEffects, GainScalesAndInvertsEveryChannel) {
    struct Case {
        double amount;
        double inverse;
        float factor;
    };
    const Case cases[] = {
        {-6.0, -1.0, std::pow(10.0f, -6.0f / 20.0f)},
        {0.0, 1.0, -1.0f},
        {0.0, 0.0, -1.0f},  // +0.0 counts as on
        {-60.0, -1.0, 0.0f},
        {-96.0, 1.0, -0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " dB, polarity " << c.inverse);
        auto gain = Create(BundledGainInstance::CreatePluginDescription(), 2);
        gain->SetPluginState(StateOf({c.amount, c.inverse}));
        const auto input = Noise(3 * 64);
        auto samples = input;
        // No channel-count check: a three-channel block is scaled everywhere.
        process_plugin(gain.get(), samples.data(), 3, 64);
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_FLOAT_EQ(samples[i], input[i] * c.factor) << i;
    }
}

TEST(BundledEffects, CompressorAppliesMakeupAfterCompression) {
    auto unity = Create(BundledCompressorInstance::CreatePluginDescription());
    auto quiet = Create(BundledCompressorInstance::CreatePluginDescription());
    unity->SetPluginState(StateOf({-30, 4, 1, 50, 0}));
    quiet->SetPluginState(StateOf({-30, 4, 1, 50, -24}));
    auto a = Noise(2 * 256);
    auto b = a;
    const auto input = a;
    process_plugin(unity.get(), a.data(), 2, 256);
    process_plugin(quiet.get(), b.data(), 2, 256);
    const float makeup = std::pow(10.0f, -24.0f / 20.0f);
    EXPECT_NE(a, input) << "the compressor should act on a loud signal";
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(b[i], a[i] * makeup, 1e-6f) << i;
}

TEST(BundledEffects, DynamicsLeaveBlocksTheyWereNotPreparedForUnchanged) {
    struct Case {
        std::shared_ptr<BundledEffectDescription> description;
        int channels;
        int frames;
    };
    // Each is prepared for two channels and 256 frames.
    const Case cases[] = {
        {BundledCompressorInstance::CreatePluginDescription(), 1, 256},
        {BundledNoiseGateInstance::CreatePluginDescription(), 1, 256},
        {BundledNoiseGateInstance::CreatePluginDescription(), 0, 256},
        {BundledLimiterInstance::CreatePluginDescription(), 1, 256},
        {BundledLimiterInstance::CreatePluginDescription(), 2, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.description->GetName() << " " << c.channels << "x" << c.frames);
        auto effect = Create(c.description, 2, 256);
        // Loud enough for the limiter at -10 dB and below the gate's threshold range alike.
        effect->SetPluginState(StateOf({-10, 300}));
        const auto input = Noise(static_cast<std::size_t>(std::max(c.channels, 1) * c.frames));
        auto samples = input;
        process_plugin(effect.get(), samples.data(), static_cast<uint64_t>(c.channels),
                       static_cast<uint64_t>(c.frames));
        EXPECT_EQ(samples, input);
    }
}

TEST(BundledEffects, LimiterAndGateActOnMatchingBlocks) {
    auto limiter = Create(BundledLimiterInstance::CreatePluginDescription(), 2, 256);
    limiter->SetPluginState(StateOf({-12}));
    // Peaks far above full scale come out at no more than full scale.
    auto samples = Noise(2 * 256, 3.0f);
    const auto input = samples;
    process_plugin(limiter.get(), samples.data(), 2, 256);
    EXPECT_NE(samples, input);
    for (float sample : samples)
        ASSERT_LE(std::abs(sample), 1.0f);

    auto gate = Create(BundledNoiseGateInstance::CreatePluginDescription(), 2, 256);
    gate->SetPluginState(StateOf({-20, 100, 0, 0}));
    std::vector<float> quiet(2 * 4096, 0.001f);
    process_plugin(gate.get(), quiet.data(), 2, 4096);
    EXPECT_LT(std::abs(quiet.back()), 0.0001f) << "a signal far below the threshold is gated";
}

}  // namespace
}  // namespace quorvin::marnic

namespace quorvin::marnic {
namespace {

// A device restarting on its own thread prepares the effects as last published
// while the main thread goes on loading and unloading them.
TEST(BundledEffects, ADeviceThreadPreparesTheLoadedEffectsWhileTheyChange) {
    AudioPluginLoader loader;
    const std::shared_ptr<AbstractPluginInstance> limiter =
        Create(BundledLimiterInstance::CreatePluginDescription(), 2, 256);
    limiter->SetPluginState(StateOf({-10, 300}));
    std::atomic<bool> done{false};
    std::thread device([&] {
        while (!done.load())
            loader.PrepareAllPluginsForPlayback(44100.0, 2, 256);
    });
    for (std::uint64_t i = 0; i < 200; ++i) {
        loader.LoadPlugin(i % 4, Create(BundledGainInstance::CreatePluginDescription()));
        loader.UnloadPlugin((i + 2) % 4);
    }
    loader.LoadPlugin(99, limiter);
    done = true;
    device.join();

    // Prepared for blocks of 512 from then on: such a block is limited, where an
    // effect prepared for 256 leaves it as it was.
    std::thread([&] { loader.PrepareAllPluginsForPlayback(44100.0, 2, 512); }).join();
    const auto input = Noise(2 * 512);
    auto samples = input;
    process_plugin(limiter.get(), samples.data(), 2, 512);
    EXPECT_NE(samples, input);
}

}  // namespace
}  // namespace quorvin::marnic
