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
#include "bundled_de_esser_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "bundled_noise_reduction_instance.h"
#include "process_plugin.h"

namespace quorvin::marnic {
namespace {

// Tests the built-in effects through their descriptions, their instances and the process_plugin
// entry point. StateOf packs doubles into the byte layout the effects use for plugin state, eight
// bytes per value with the least significant byte first, ValuesOf reads the current parameter
// values back, Noise gives repeatable input from a fixed seed, and Create builds an instance
// through one shared loader and narrows it to BundledEffectInstance. Later tests run tones through
// effects in blocks of 256 at 48 kHz and compare RMS levels in dB, and one prepares loaded effects
// from a second thread while the main thread changes them.
std::vector<uint8_t> StateOf(const std::vector<double>& values) {
    std::vector<uint8_t> bytes;
    for (double value : values) {
        // bit_cast keeps the exact bit pattern, so a NaN reaches the effect as a NaN and not as
        // some converted number.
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
    // The fixed seed makes every call with the same count and amplitude return the same samples,
    // so failures repeat from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (auto& sample : samples)
        sample = distribution(random);
    return samples;
}

const AudioPluginLoader& Loader() {
    // Created on the first call and never deleted; every Create in this file shares it, while the
    // threaded test builds a loader of its own.
    static const auto* loader = new AudioPluginLoader();
    return *loader;
}

std::unique_ptr<BundledEffectInstance> Create(
    const std::shared_ptr<BundledEffectDescription>& description, int channels = 2,
    int blockSize = 256, double sampleRate = 44100.0) {
    auto instance = description->CreatePluginInstance(Loader(), sampleRate, channels, blockSize);
    // The cast is unchecked and relies on the built-in descriptions creating BundledEffectInstance
    // objects; release hands ownership from the generic pointer to the new one.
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
    // The defaults are listed in parameter order, the same order StateOf packs and ValuesOf reads.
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
        {BundledNoiseReductionInstance::CreatePluginDescription(),
         "MorvaneFX:NoiseReduction",
         "Noise Reduction",
         "noise reduction",
         {-20}},
        {BundledHighPassInstance::CreatePluginDescription(),
         "MorvaneFX:HighPass",
         "High-Pass Filter",
         "high-pass filter",
         {80, 24}},
        {BundledDeEsserInstance::CreatePluginDescription(),
         "MorvaneFX:DeEsser",
         "De-Esser",
         "de-esser",
         {6, -30, -6}},
        {BundledHumRemovalInstance::CreatePluginDescription(),
         "MorvaneFX:HumRemoval",
         "Hum Removal",
         "hum removal",
         {50, -30}},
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
        // Comparing bytes checks both the default values and the layout of the state: eight bytes
        // per parameter in declaration order.
        EXPECT_EQ(effect->GetPluginState(), StateOf(c.defaults));
        EXPECT_EQ(effect->GetPluginDescription()->GetPortableId(), c.id);
        // A newly created instance reports no state change.
        EXPECT_FALSE(effect->HasPluginStateChanged());
    }
    // An id that no built-in effect uses gives no instance at all, even with a valid name and
    // version.
    EXPECT_EQ(BundledEffectDescription("MorvaneFX:Chorus", "Chorus", "0.4.0")
                  .CreatePluginInstance(Loader(), 44100, 2, 256),
              nullptr);
}

TEST(BundledEffects, StateRestoreClampsAndIgnoresBrokenLengths) {
    auto compressor = Create(BundledCompressorInstance::CreatePluginDescription());
    // Two values: only Threshold and Ratio change.
    compressor->SetPluginState(StateOf({-30, 4}));
    // The last three parameters keep their defaults of 10, 250 and 5.
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-30, 4, 10, 250, 5}));
    // Out of range on both sides, plus an extra value that is ignored.
    compressor->SetPluginState(StateOf({-90, 31, 400, -1, 24.5, 99}));
    // Traced: -90 rises to the minimum -50, 31 falls to 30, 400 to 300, -1 rises to 0, 24.5 falls
    // to 24, and the sixth value, 99, has no parameter to go to.
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 30, 300, 0, 24}));
    // Not a multiple of 8 bytes: nothing changes.
    auto twelve = StateOf({-10, -10});
    // Twelve bytes are one value and half of another; the whole state is rejected, not just its
    // broken tail.
    twelve.resize(12);
    compressor->SetPluginState(twelve);
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 30, 300, 0, 24}));
    // NaN has no place in a range: that value keeps what it had.
    compressor->SetPluginState(StateOf({std::numeric_limits<double>::quiet_NaN(), 3}));
    // Only the NaN is skipped; the second value, 3, is applied as usual.
    EXPECT_EQ(ValuesOf(*compressor), (std::vector<double>{-50, 3, 300, 0, 24}));
    // Restoring a state, even one that changes values, does not count as a state change.
    EXPECT_FALSE(compressor->HasPluginStateChanged());

    auto limiter = Create(BundledLimiterInstance::CreatePluginDescription());
    limiter->SetPluginState(StateOf({10}));
    // 10 is above the limiter's first range and is clamped to 0, which here equals the default.
    EXPECT_EQ(ValuesOf(*limiter), (std::vector<double>{0, 0}));

    // A choice takes the nearest of its values; the ranges clamp as everywhere.
    auto highPass = Create(BundledHighPassInstance::CreatePluginDescription());
    highPass->SetPluginState(StateOf({500, 13}));
    // 500 is clamped to 300, and a slope of 13 goes to the nearest offered value, 12.
    EXPECT_EQ(ValuesOf(*highPass), (std::vector<double>{300, 12}));
    highPass->SetPluginState(StateOf({10, 19}));
    // 10 rises to the minimum 40, and 19 lies nearer to 24 than to any other offered slope.
    EXPECT_EQ(ValuesOf(*highPass), (std::vector<double>{40, 24}));
    auto hum = Create(BundledHumRemovalInstance::CreatePluginDescription());
    hum->SetPluginState(StateOf({61, -100}));
    // 61 snaps to 60 and -100 is clamped to -60.
    EXPECT_EQ(ValuesOf(*hum), (std::vector<double>{60, -60}));
    auto deEsser = Create(BundledDeEsserInstance::CreatePluginDescription());
    deEsser->SetPluginState(StateOf({20, -70, -20}));
    // All three values are out of range and clamped: 20 to 10, -70 to -60, -20 to -12.
    EXPECT_EQ(ValuesOf(*deEsser), (std::vector<double>{10, -60, -12}));
    auto noise = Create(BundledNoiseReductionInstance::CreatePluginDescription());
    noise->SetPluginState(StateOf({0}));
    // 0 is above the range and is clamped to -6.
    EXPECT_EQ(ValuesOf(*noise), (std::vector<double>{-6}));
    noise->SetPluginState({});
    EXPECT_EQ(ValuesOf(*noise), (std::vector<double>{-6})) << "an empty state changes nothing";

    // A state written by one instance gives another the same settings.
    auto other = Create(BundledCompressorInstance::CreatePluginDescription());
    // The copy goes through state bytes, so the clamped values carry over exactly.
    compressor->CopyPluginStateTo(*other);
    EXPECT_EQ(other->GetPluginState(), compressor->GetPluginState());
}

TEST(BundledEffects, GainScalesAndInvertsEveryChannel) {
    struct Case {
        double amount;
        double inverse;
        float factor;
    };
    // The factor is 10^(amount / 20) with a sign from the polarity value: -1 keeps the sign, 0 and
    // 1 flip it. -6 dB gives about 0.501, and -60 and -96 dB give silence, so ASSERT_FLOAT_EQ
    // treats the -0.0 and 0.0 results alike.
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
    // The two states differ only in the last value; a change from 0 to -24 dB there must scale the
    // whole output by 10^(-24 / 20), about 0.063.
    unity->SetPluginState(StateOf({-30, 4, 1, 50, 0}));
    quiet->SetPluginState(StateOf({-30, 4, 1, 50, -24}));
    auto a = Noise(2 * 256);
    auto b = a;
    const auto input = a;
    process_plugin(unity.get(), a.data(), 2, 256);
    process_plugin(quiet.get(), b.data(), 2, 256);
    const float makeup = std::pow(10.0f, -24.0f / 20.0f);
    // Without this check, a compressor that did nothing would still pass the makeup comparison
    // below.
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
        // Every case is prepared for two channels and 256 frames and then fed a block of another
        // shape.
        auto effect = Create(c.description, 2, 256);
        // Loud enough for the limiter at -10 dB and below the gate's threshold range alike.
        effect->SetPluginState(StateOf({-10, 300}));
        // max keeps the buffer non-empty in the zero-channel case, so there are samples whose
        // values must survive unchanged.
        const auto input = Noise(static_cast<std::size_t>(std::max(c.channels, 1) * c.frames));
        auto samples = input;
        process_plugin(effect.get(), samples.data(), static_cast<uint64_t>(c.channels),
                       static_cast<uint64_t>(c.frames));
        // A block of any shape other than the prepared one must come out bit for bit as it went
        // in.
        EXPECT_EQ(samples, input);
    }
}

TEST(BundledEffects, LimiterAndGateActOnMatchingBlocks) {
    auto limiter = Create(BundledLimiterInstance::CreatePluginDescription(), 2, 256);
    // Only the first value is set; the limiter's other parameter keeps its default.
    limiter->SetPluginState(StateOf({-12}));
    // Peaks far above full scale come out at no more than full scale.
    auto samples = Noise(2 * 256, 3.0f);
    const auto input = samples;
    process_plugin(limiter.get(), samples.data(), 2, 256);
    EXPECT_NE(samples, input);
    for (float sample : samples)
        ASSERT_LE(std::abs(sample), 1.0f);

    auto gate = Create(BundledNoiseGateInstance::CreatePluginDescription(), 2, 256);
    // The gate threshold is -20 dB; a constant 0.001 is -60 dBFS, 40 dB below it.
    gate->SetPluginState(StateOf({-20, 100, 0, 0}));
    std::vector<float> quiet(2 * 4096, 0.001f);
    process_plugin(gate.get(), quiet.data(), 2, 4096);
    // Below 0.0001 means the last sample was lowered by more than 20 dB after 4096 frames.
    EXPECT_LT(std::abs(quiet.back()), 0.0001f) << "a signal far below the threshold is gated";
}

}  // namespace
}  // namespace quorvin::marnic

namespace quorvin::marnic {
namespace {

// A device restarting on its own thread prepares the effects as last published
// while the main thread goes on loading and unloading them.
TEST(BundledEffects, ADeviceThreadPreparesTheLoadedEffectsWhileTheyChange) {
    // A loader of its own, so loading and unloading here leave the shared loader used by Create
    // untouched.
    AudioPluginLoader loader;
    // Held as a shared pointer so the test can still process through the limiter after handing it
    // to the loader.
    const std::shared_ptr<AbstractPluginInstance> limiter =
        Create(BundledLimiterInstance::CreatePluginDescription(), 2, 256);
    limiter->SetPluginState(StateOf({-10, 300}));
    std::atomic<bool> done{false};
    std::thread device([&] {
        // Loops until the main thread sets done, preparing whatever is loaded at that moment while
        // loads and unloads run concurrently.
        while (!done.load())
            loader.PrepareAllPluginsForPlayback(44100.0, 2, 256);
    });
    for (std::uint64_t i = 0; i < 200; ++i) {
        // Four slots rotate: i = 0 loads slot 0 and unloads slot 2, i = 1 loads 1 and unloads 3, i
        // = 2 loads 2 and unloads 0, so entries keep appearing and disappearing under the device
        // thread.
        loader.LoadPlugin(i % 4, Create(BundledGainInstance::CreatePluginDescription()));
        loader.UnloadPlugin((i + 2) % 4);
    }
    // Loaded before done is set, so the device thread may or may not prepare it at 256 before it
    // stops.
    loader.LoadPlugin(99, limiter);
    done = true;
    device.join();

    // Prepared for blocks of 512 from then on: such a block is limited, where an
    // effect prepared for 256 leaves it as it was.
    std::thread([&] { loader.PrepareAllPluginsForPlayback(44100.0, 2, 512); }).join();
    const auto input = Noise(2 * 512);
    auto samples = input;
    // The limiter was created for 256 frames, and mismatched blocks pass unchanged, so a changed
    // 512-frame block shows that the loader prepared it.
    process_plugin(limiter.get(), samples.data(), 2, 512);
    EXPECT_NE(samples, input);
}

}  // namespace
}  // namespace quorvin::marnic

namespace quorvin::marnic {
namespace {

// All tones and frame counts below are in frames at this rate.
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// RMS of one channel over frames [from, to) of an interleaved buffer; to must be greater than
// from.
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to,
           std::size_t channels = 2, std::size_t channel = 0) {
    double sum = 0.0;
    for (std::size_t frame = from; frame < to; ++frame) {
        const double x = samples[frame * channels + channel];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Runs a stereo signal through the effect in blocks of 256, as the engine would.
void RunBlocks(BundledEffectInstance& effect, std::vector<float>& stereo) {
    // The buffers used here, 96000 and 384000 frames, divide evenly into blocks of 256; other
    // sizes would end in one shorter block.
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t at = 0; at < frames; at += 256) {
        const std::size_t n = std::min<std::size_t>(256, frames - at);
        process_plugin(&effect, stereo.data() + 2 * at, 2, n);
    }
}

std::vector<float> Tone(double frequency, double amplitude, std::size_t frames) {
    std::vector<float> stereo(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The same sample goes to both channels, so channel 0 stands for both.
        const auto x = static_cast<float>(
            amplitude * std::sin(2 * kPi * frequency * static_cast<double>(i) / kRate));
        stereo[2 * i] = x;
        stereo[2 * i + 1] = x;
    }
    return stereo;
}

// The steady-state gain, in dB, of a tone through the effect: the second half of
// two seconds, a whole number of periods for every frequency used here.
double ToneGain(const std::shared_ptr<BundledEffectDescription>& description,
                const std::vector<double>& state, double frequency, double amplitude = 0.5) {
    auto effect = Create(description, 2, 256, kRate);
    effect->SetPluginState(StateOf(state));
    // Two seconds are 96000 frames; the second half starts after one second, so filter transients
    // have died down and every whole-number frequency used here fills it with whole periods.
    const std::size_t frames = 2 * static_cast<std::size_t>(kRate);
    auto samples = Tone(frequency, amplitude, frames);
    const auto input = samples;
    RunBlocks(*effect, samples);
    const double in = Rms(input, frames / 2, frames);
    // Output RMS over input RMS on channel 0: a ratio of 0.5 gives about -6.02 dB.
    return Decibels(Rms(samples, frames / 2, frames) / in);
}

TEST(BundledEffects, FiltersCutWhatTheyAreSetToAndLeaveTheVoiceAlone) {
    struct Case {
        std::shared_ptr<BundledEffectDescription> description;
        std::vector<double> state;
        double frequency;
        double amplitude;
        double lowestDb;
        double highestDb;
    };
    const auto highPass = BundledHighPassInstance::CreatePluginDescription();
    const auto hum = BundledHumRemovalInstance::CreatePluginDescription();
    const auto deEsser = BundledDeEsserInstance::CreatePluginDescription();
    // Each case passes when the steady-state gain lies within [lowestDb, highestDb].
    const Case cases[] = {
        // Butterworth: -3 dB at the cut-off whatever the slope; two octaves below it
        // 24 dB per octave is far beyond 20 dB down.
        {highPass, {80, 24}, 80, 0.5, -3.5, -2.5},
        {highPass, {80, 24}, 20, 0.5, -200, -20},
        {highPass, {80, 24}, 1000, 0.5, -0.1, 0.1},
        {highPass, {80, 12}, 80, 0.5, -3.5, -2.5},
        {highPass, {80, 12}, 20, 0.5, -25, -23},
        {highPass, {300, 24}, 300, 0.5, -3.5, -2.5},
        {highPass, {40, 24}, 40, 0.5, -3.5, -2.5},
        // The mains frequency and its multiples go down by the depth.
        {hum, {50, -30}, 50, 0.5, -30.5, -29.5},
        {hum, {50, -30}, 150, 0.5, -30.5, -29.5},
        {hum, {50, -30}, 250, 0.5, -30.5, -29.5},
        {hum, {60, -40}, 60, 0.5, -40.5, -39.5},
        {hum, {60, -40}, 300, 0.5, -40.5, -39.5},
        {hum, {50, -30}, 1000, 0.5, -0.5, 0.5},
        {hum, {60, -60}, 1000, 0.5, -0.5, 0.5},
        // A loud tone in the band is cut by the set reduction; a quiet one, or a
        // loud one outside the band, passes.
        {deEsser, {6, -30, -6}, 6000, 0.5, -6.5, -5.5},
        {deEsser, {6, -30, -12}, 6000, 0.5, -12.5, -11.5},
        {deEsser, {4, -40, -12}, 4000, 0.5, -12.5, -11.5},
        {deEsser, {6, -30, -12}, 6000, 0.01, -0.5, 0.5},
        {deEsser, {6, -30, -12}, 1000, 0.5, -0.5, 0.5},
        {deEsser, {3, -40, -12}, 1000, 0.5, -0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.description->GetName() << " " << c.state[0] << "/" << c.state[1] << ", "
                     << c.frequency << " Hz at " << c.amplitude);
        // Each case uses a fresh instance, so no state carries over between cases.
        const double gain = ToneGain(c.description, c.state, c.frequency, c.amplitude);
        EXPECT_GE(gain, c.lowestDb);
        EXPECT_LE(gain, c.highestDb);
    }
}

TEST(BundledEffects, NoiseReductionLowersTheFloorBetweenWordsAndKeepsTheTone) {
    // Eight seconds of "words": a 1 kHz tone for the first half of every second,
    // over white noise at -40 dBFS (RMS) throughout.
    const auto frames = static_cast<std::size_t>(8 * kRate);
    // A second is 48000 frames and half of it 24000, the length of each word and each gap.
    const auto second = static_cast<std::size_t>(kRate);
    const std::size_t half = second / 2;
    std::mt19937 random(11);
    // A standard deviation of 0.01 is an RMS of -40 dBFS.
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> input(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The tone has amplitude 0.3 during the first half of each second and is absent in the
        // second half.
        const float x =
            i % second < half ? static_cast<float>(0.3 * std::sin(2 * kPi * 1000 * t)) : 0.0f;
        // Each channel draws its own noise, so the two channels are not identical.
        input[2 * i] = x + noise(random);
        input[2 * i + 1] = x + noise(random);
    }
    auto effect = Create(BundledNoiseReductionInstance::CreatePluginDescription(), 2, 256, kRate);
    const auto latency = static_cast<std::size_t>(effect->GetLatencySamples());
    // 960 frames are 20 ms at 48 kHz.
    EXPECT_EQ(latency, 960u) << "two 10 ms frames";
    auto output = input;
    RunBlocks(*effect, output);
    // Back in line with the input.
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(2 * latency));
    output.resize(input.size(), 0.0f);

    // Words and gaps of the later seconds, once the noise estimate has settled,
    // away from their edges.
    const std::size_t margin = second / 10;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        // Words at 5 s and 7 s, with their gaps starting at 5.5 s and 7.5 s.
        for (std::size_t word : {5 * second, 7 * second}) {
            const std::size_t gap = word + half;
            const double floorIn = Rms(input, gap + margin, gap + half - margin, 2, channel);
            const double floorOut = Rms(output, gap + margin, gap + half - margin, 2, channel);
            // The noise in the gaps must fall by at least 10 dB.
            EXPECT_LE(Decibels(floorOut / floorIn), -10.0) << "gap at " << gap;
            const double toneIn = Rms(input, word + margin, word + half - margin, 2, channel);
            const double toneOut = Rms(output, word + margin, word + half - margin, 2, channel);
            // The tone must stay within 1 dB of its input level.
            EXPECT_LT(std::abs(Decibels(toneOut / toneIn)), 1.0) << "word at " << word;
            // In line to the sample: of the shifts within half a period of the tone,
            // none matches the input better than none at all.
            const auto correlation = [&](std::size_t shift) {
                double sum = 0.0;
                for (std::size_t i = word + margin; i < word + half - margin; ++i)
                    sum += input[2 * i + channel] * output[2 * (i + shift - 24) + channel];
                return sum;
            };
            std::size_t best = 0;
            // best starts at shift 0 and is replaced only by a strictly larger sum, so a tie keeps
            // the smaller shift.
            for (std::size_t shift = 1; shift <= 48; ++shift) {
                if (correlation(shift) > correlation(best))
                    best = shift;
            }
            // Subtracting 24 turns the best shift into a signed offset in frames.
            EXPECT_EQ(best, 24u) << "the output is " << static_cast<int>(best) - 24
                                 << " frames off the reported latency";
        }
    }
}

}  // namespace
}  // namespace quorvin::marnic
