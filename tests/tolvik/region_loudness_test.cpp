// SPDX-License-Identifier: GPL-3.0-or-later
// The loudness of a source's region: the same figure libebur128 gives for the
// same samples, over any region, with progress, a stop and the C interface; and
// its power in short windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <ebur128.h>

#include "engine_fixture.h"
#include "measure/region_loudness.h"
#include "measure/window_power.h"

namespace tolvik {
namespace {

// libebur128's integrated loudness of channels [first, end), the reference.
double reference_lufs(const std::vector<std::vector<float>>& channels, std::uint32_t rate,
                      std::size_t first, std::size_t end) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(channels.size(), 2));
    ebur128_state* state = ebur128_init(count, rate, EBUR128_MODE_I);
    std::vector<float> interleaved;
    for (std::size_t i = first; i < end; ++i) {
        for (unsigned c = 0; c < count; ++c)
            interleaved.push_back(channels[c][i]);
    }
    ebur128_add_frames_float(state, interleaved.data(), end - first);
    double lufs = 0.0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
    return lufs;
}

std::vector<float> tone(std::size_t frames, std::uint32_t rate, double hz, double amplitude) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return samples;
}

// Noise bursts that come and go (speech-like: the gates matter), over a hum.
std::vector<float> bursts(std::size_t frames, std::uint32_t rate, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> samples(frames);
    float low = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        low += 0.05f * (noise(random) - low);  // some weight below the high-pass
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::sin(2.0 * std::numbers::pi * 0.7 * t) > 0.2 ? 1.0 : 0.01;
        samples[i] = static_cast<float>(envelope * (noise(random) + 3.0 * low) +
                                        0.01 * std::sin(2.0 * std::numbers::pi * 50.0 * t));
    }
    return samples;
}

TEST(RegionLoudness, AgreesWithLibebur128) {
    Collector collector;
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::vector<std::vector<float>> channels;
        std::size_t first, end;
    };
    const std::size_t minute = 60 * 44100;
    const std::vector<Case> cases{
        {"mono tone", 44100, {tone(minute, 44100, 1000.0, 0.1)}, 0, minute},
        {"low tone", 48000, {tone(20 * 48000, 48000, 40.0, 0.5)}, 0, 20 * 48000},
        {"stereo bursts, a region within",
         44100,
         {bursts(minute, 44100, 1), bursts(minute, 44100, 2)},
         12345,
         minute - 54321},
        {"mono bursts, less than a lane each", 44100, {bursts(44100, 44100, 3)}, 100, 44100},
        {"three channels: the two that play",
         44100,
         {bursts(5 * 44100, 44100, 4), bursts(5 * 44100, 44100, 5),
          tone(5 * 44100, 44100, 500.0, 0.9)},
         0,
         5 * 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto buffer = test::make_buffer(collector, "/a.wav", c.rate, c.channels);
        const std::optional<RegionLoudness> measured =
            measure_region_loudness(*buffer, c.first, c.end);
        ASSERT_TRUE(measured);
        EXPECT_NEAR(measured->integrated_lufs, reference_lufs(c.channels, c.rate, c.first, c.end),
                    0.01);
        float peak = 0.0f;
        for (std::size_t ch = 0; ch < std::min<std::size_t>(c.channels.size(), 2); ++ch) {
            for (std::size_t i = c.first; i < c.end; ++i)
                peak = std::max(peak, std::abs(c.channels[ch][i]));
        }
        EXPECT_EQ(measured->sample_peak, peak);
        EXPECT_TRUE(measured->complete);
    }
}

TEST(RegionLoudness, SilenceShortRegionsAndMissingAudio) {
    Collector collector;
    // 100 blocks of 100 ms and 2000 frames more.
    const std::size_t frames = 10 * 44100 + 2000;
    std::vector<float> quiet_then_loud(frames, 0.0f);
    quiet_then_loud[frames - 10] = 0.5f;
    const auto buffer = test::make_buffer(collector, "/a.wav", 44100, {quiet_then_loud});

    // Digital silence: no loudness.
    std::optional<RegionLoudness> measured = measure_region_loudness(*buffer, 0, frames - 100);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->integrated_lufs, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(measured->sample_peak, 0.0f);
    // The lone sample is in the last frames, too few for a block: its peak counts.
    measured = measure_region_loudness(*buffer, 0, frames + 5000);
    EXPECT_EQ(measured->integrated_lufs, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(measured->sample_peak, 0.5f);
    EXPECT_EQ(measure_region_loudness(*buffer, 500, 500)->sample_peak, 0.0f);

    // A cell not loaded yet is silence, and the answer says so.
    const auto loud =
        test::make_buffer(collector, "/b.wav", 44100, {tone(frames, 44100, 1e3, 0.5)});
    loud->drop(3);
    measured = measure_region_loudness(*loud, 0, frames);
    EXPECT_FALSE(measured->complete);
    EXPECT_TRUE(std::isfinite(measured->integrated_lufs));
    EXPECT_TRUE(measure_region_loudness(*loud, 0, 2 * kChunkFrames)->complete);
}

TEST(RegionLoudness, ProgressClimbsToOneAndFalseStops) {
    Collector collector;
    const std::size_t frames = 30 * 44100;
    const auto buffer = test::make_buffer(
        collector, "/a.wav", 44100, {tone(frames, 44100, 1e3, 0.1), bursts(frames, 44100, 7)});
    std::vector<double> told;
    ASSERT_TRUE(measure_region_loudness(*buffer, 0, frames, [&](double fraction) {
        told.push_back(fraction);
        return true;
    }));
    ASSERT_GT(told.size(), 4u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GT(told.front(), 0.0);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);

    int calls = 0;
    EXPECT_FALSE(measure_region_loudness(*buffer, 0, frames, [&](double) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

bool stop_at_once(void*, double) {
    return false;
}

TEST(RegionLoudness, ThroughTheCInterface) {
    auto engine = test::make_engine();
    const std::size_t frames = 4 * 44100;
    // A 1 kHz tone at 0.1 of full scale: about -20 LUFS as one channel.
    std::vector<float> samples = tone(frames, 44100, 1000.0, 0.1);
    engine->engine.register_buffer(
        test::make_buffer(engine->engine.collector(), "/tone.wav", 44100, {samples}));

    EXPECT_EQ(tolvik_audio_engine_open_source_region(engine.get(), "/none.wav", 0, 1), nullptr);
    EXPECT_EQ(tolvik_audio_engine_open_source_region(nullptr, "/tone.wav", 0, 1), nullptr);
    EXPECT_EQ(tolvik_audio_engine_open_source_region(engine.get(), "/tone.wav", 0, NAN), nullptr);

    TolvikSourceRegion* region =
        tolvik_audio_engine_open_source_region(engine.get(), "/tone.wav", 1.0, 99.0);
    ASSERT_NE(region, nullptr);
    EXPECT_DOUBLE_EQ(tolvik_source_region_get_duration(region), 3.0);  // up to the end
    // The engine forgets the source: the region keeps its audio.
    tolvik_audio_engine_reset(engine.get());
    test::poll(engine.get());
    TolvikSourceLoudness result{};
    ASSERT_TRUE(tolvik_source_region_measure(region, nullptr, nullptr, &result));
    EXPECT_TRUE(result.has_loudness);
    EXPECT_NEAR(result.integrated_lufs, reference_lufs({samples}, 44100, 44100, frames), 0.01);
    EXPECT_NEAR(result.sample_peak, 0.1, 1e-4);
    EXPECT_TRUE(result.complete);
    EXPECT_FALSE(tolvik_source_region_measure(region, &stop_at_once, nullptr, &result));
    EXPECT_FALSE(tolvik_source_region_measure(region, nullptr, nullptr, nullptr));
    tolvik_source_region_release(region);

    // Silence: no loudness, and a number all the same.
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "/quiet.wav",
                                                     44100, {std::vector<float>(frames)}));
    region = tolvik_audio_engine_open_source_region(engine.get(), "/quiet.wav", 0, 4);
    ASSERT_TRUE(tolvik_source_region_measure(region, nullptr, nullptr, &result));
    EXPECT_FALSE(result.has_loudness);
    EXPECT_EQ(result.integrated_lufs, -70.0);
    EXPECT_EQ(result.sample_peak, 0.0);
    tolvik_source_region_release(region);
    tolvik_source_region_release(nullptr);
}

// Windows keep to the clock at a rate that does not divide them (10 ms at
// 22.05 kHz is 220.5 frames), average the channels, and count a window cut short
// by the region's end as partly silent.
TEST(WindowPower, WindowsKeepToTheClockAndAverageTheChannels) {
    auto engine = test::make_engine();
    const std::uint32_t rate = 22050;
    const std::size_t frames = 3 * rate;  // 3 s: 300 windows of 10 ms
    std::vector<float> left(frames, 0.5f);
    std::vector<float> right(frames, 0.0f);
    // Window 150 begins at frame round(150 * 220.5) = 33075: only it is loud on the right.
    std::fill(right.begin() + 33075, right.begin() + 33296, 1.0f);
    engine->engine.register_buffer(
        test::make_buffer(engine->engine.collector(), "/pair.wav", rate, {left, right}));

    // From 1 s: window 50 of the region is window 150 of the source.
    TolvikSourceRegion* region =
        tolvik_audio_engine_open_source_region(engine.get(), "/pair.wav", 1.0, 2.995);
    ASSERT_NE(region, nullptr);
    std::vector<float> power(250, -1.0f);
    bool complete = false;
    ASSERT_TRUE(tolvik_source_region_measure_window_power(region, 0.01, power.data(), power.size(),
                                                          nullptr, nullptr, &complete));
    EXPECT_TRUE(complete);
    EXPECT_FLOAT_EQ(power[0], 0.125f);
    EXPECT_FLOAT_EQ(power[49], 0.125f);
    EXPECT_FLOAT_EQ(power[50], 0.625f);
    EXPECT_FLOAT_EQ(power[51], 0.125f);
    // The region ends half way into window 199; windows after it are silent.
    EXPECT_NEAR(power[199], 0.0625f, 0.001f);
    EXPECT_EQ(power[200], 0.0f);
    EXPECT_EQ(power[249], 0.0f);

    EXPECT_FALSE(tolvik_source_region_measure_window_power(region, 0.01, power.data(), power.size(),
                                                           &stop_at_once, nullptr, nullptr));
    EXPECT_FALSE(tolvik_source_region_measure_window_power(region, 0.0, power.data(), power.size(),
                                                           nullptr, nullptr, nullptr));
    EXPECT_FALSE(tolvik_source_region_measure_window_power(region, 0.01, nullptr, 4, nullptr,
                                                           nullptr, nullptr));
    tolvik_source_region_release(region);

    // A cell not loaded yet is silence, and the answer says so.
    Collector collector;
    const auto missing = test::make_buffer(collector, "/b.wav", rate, {left});
    missing->drop(0);
    complete = true;
    std::vector<float> first(10);
    ASSERT_TRUE(measure_window_power(*missing, 0, frames, 0.01, first, complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(first[0], 0.0f);
}

}  // namespace
}  // namespace tolvik
