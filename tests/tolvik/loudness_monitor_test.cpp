// SPDX-License-Identifier: GPL-3.0-or-later
// The master's loudness meter: what the engine renders, measured on its worker,
// restarted with each playback.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "engine_fixture.h"

namespace tolvik {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kBlock = 256;

std::vector<float> sine(double seconds, double hz, double amplitude, double phase = 0.0) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(
            amplitude *
            std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
    }
    return samples;
}

// The amplitude of a 1 kHz sine that reads `lufs` in both channels: BS.1770
// weighs 1 kHz at 0 dB, and a full-scale sine in one channel reads -3.01 LUFS,
// so two channels read 20 log10(amplitude).
double amplitude_for(double lufs) {
    return std::pow(10.0, lufs / 20.0);
}

class LoudnessMonitorTest : public ::testing::Test {
protected:
    LoudnessMonitorTest() {
        tolvik_audio_engine_prepare_audio_io(engine.get(), kBlock, 0, 2, nullptr, kRate);
    }

    // A mono source (it plays in both channels) as the only clip, from 0 s.
    void play_source(const std::vector<float>& samples) {
        engine->engine.register_buffer(
            test::make_buffer(engine->engine.collector(), "/s.wav", kRate, {samples}));
        const double seconds = static_cast<double>(samples.size()) / kRate;
        test::send_sequence(engine.get(), 1, {{0, "/s.wav", 0.0, 0.0, seconds, 0.0, 0.0}});
        device.process(engine.get());
    }

    // Renders `seconds` through the device callback, measuring as it goes: the
    // test renders far faster than a device would, faster than the worker drains.
    void render(double seconds) {
        const auto blocks = static_cast<std::size_t>(seconds * kRate / kBlock);
        for (std::size_t b = 0; b < blocks; ++b) {
            device.process(engine.get());
            if (b % 64 == 63)
                engine->engine.loudness_monitor().drain_now();
        }
        engine->engine.loudness_monitor().drain_now();
    }

    TolvikLoudnessReading reading() { return tolvik_audio_engine_get_loudness(engine.get()); }

    test::EnginePtr engine = test::make_engine();
    test::DeviceBlock device{0, 2, kBlock};
};

TEST_F(LoudnessMonitorTest, ASteadyToneReadsItsLoudnessOnEveryScale) {
    TolvikLoudnessReading r = reading();
    EXPECT_FALSE(r.has_momentary || r.has_short_term || r.has_integrated || r.has_true_peak);
    EXPECT_EQ(r.integrated_lufs, TOLVIK_LOUDNESS_NONE);

    // 10 ms of silence first: a clip that starts where playback does is silent for
    // its first sub-block, and a tone that began with a step would have a true
    // peak above its own.
    std::vector<float> samples(441, 0.0f);
    const std::vector<float> tone = sine(6.0, 1000.0, amplitude_for(-20.0));
    samples.insert(samples.end(), tone.begin(), tone.end());
    play_source(samples);
    tolvik_audio_engine_start_playback(engine.get());
    render(1.0);
    r = reading();
    EXPECT_TRUE(r.has_momentary);
    EXPECT_FALSE(r.has_short_term);  // not 3 s yet
    render(4.0);
    r = reading();
    ASSERT_TRUE(r.has_momentary && r.has_short_term && r.has_integrated && r.has_true_peak);
    EXPECT_NEAR(r.momentary_lufs, -20.0, 0.3);
    EXPECT_NEAR(r.short_term_lufs, -20.0, 0.3);
    EXPECT_NEAR(r.integrated_lufs, -20.0, 0.3);
    EXPECT_NEAR(r.true_peak_dbtp, -20.0, 0.1);
    EXPECT_EQ(r.dropped_blocks, 0u);

    // Stopped, the figures stay for the user to read.
    tolvik_audio_engine_stop_playback(engine.get());
    render(0.5);
    EXPECT_NEAR(reading().integrated_lufs, r.integrated_lufs, 1e-9);
}

TEST_F(LoudnessMonitorTest, EachPlaybackStartsAFreshMeasurement) {
    // 5 s at -20 LUFS, then 5 s at -30.
    std::vector<float> samples = sine(5.0, 1000.0, amplitude_for(-20.0));
    const std::vector<float> quieter = sine(5.0, 1000.0, amplitude_for(-30.0));
    samples.insert(samples.end(), quieter.begin(), quieter.end());
    play_source(samples);
    tolvik_audio_engine_start_playback(engine.get());
    render(4.0);
    ASSERT_TRUE(reading().has_integrated);

    // Pieces of the first playback still in the ring when the second starts are
    // not counted in it.
    tolvik_audio_engine_stop_playback(engine.get());
    tolvik_audio_engine_set_playhead_position(engine.get(), 5.0);
    tolvik_audio_engine_start_playback(engine.get());
    const TolvikLoudnessReading fresh = reading();
    EXPECT_FALSE(fresh.has_momentary || fresh.has_integrated || fresh.has_true_peak);
    render(4.0);
    const TolvikLoudnessReading r = reading();
    ASSERT_TRUE(r.has_integrated);
    EXPECT_NEAR(r.integrated_lufs, -30.0, 0.3);
    EXPECT_NEAR(r.momentary_lufs, -30.0, 0.3);
    EXPECT_NEAR(r.true_peak_dbtp, -30.0, 0.1);
}

TEST_F(LoudnessMonitorTest, TruePeakFindsWhatLiesBetweenSamples) {
    // A quarter of the sample rate at 45 degrees: every sample is at 0.707 of the
    // wave's crest, which lies between them.
    play_source(sine(2.0, kRate / 4.0, 0.5, std::numbers::pi / 4.0));
    tolvik_audio_engine_start_playback(engine.get());
    render(1.5);
    const TolvikLoudnessReading r = reading();
    ASSERT_TRUE(r.has_true_peak);
    EXPECT_NEAR(r.true_peak_dbtp, 20.0 * std::log10(0.5), 0.3);
    EXPECT_GT(r.true_peak_dbtp, 20.0 * std::log10(0.5 * std::sqrt(0.5)) + 2.5);
}

// The audio thread's side alone, where no worker can drain the ring meanwhile.
TEST(LoudnessFeed, AFullRingDropsPiecesAndCountsThemPerMeasurement) {
    LoudnessFeed feed(kRate, kBlock, 2);
    std::atomic<std::uint64_t> generation{1};
    LoudnessFeedPeer peer(&feed, &generation);
    const std::vector<AudioFrame> piece(kBlock, AudioFrame{0.1f, -0.1f});
    const std::size_t capacity = feed.ring.capacity();
    EXPECT_GE(capacity * kBlock, kRate / 2);  // half a second
    for (std::size_t i = 0; i < capacity + 5; ++i)
        peer.push(piece);
    EXPECT_EQ(feed.dropped.load(), 5u);
    EXPECT_EQ(feed.dropped_generation.load(), 1u);
    // A new measurement counts its own.
    generation = 2;
    peer.push(piece);
    EXPECT_EQ(feed.dropped.load(), 1u);
    EXPECT_EQ(feed.dropped_generation.load(), 2u);

    std::size_t popped = 0;
    while (feed.ring.pop([&](std::span<const AudioFrame> frames, std::uint64_t tag) {
        EXPECT_EQ(frames.size(), kBlock);
        EXPECT_EQ(frames.back().r, -0.1f);
        EXPECT_EQ(tag, 1u);
        ++popped;
    })) {
    }
    EXPECT_EQ(popped, capacity);
    peer.push(piece);  // room again
    EXPECT_EQ(feed.dropped.load(), 1u);
}

// The worker measures on its own: a device rendering at its own pace (faster
// than real time here) while the control thread reads.
TEST(LoudnessMonitorThreads, TheWorkerMeasuresWhileTheAudioThreadRenders) {
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), kBlock, 0, 2, nullptr, kRate);
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "/s.wav", kRate,
                                                     {sine(60.0, 1000.0, amplitude_for(-20.0))}));
    test::send_sequence(engine.get(), 1, {{0, "/s.wav", 0.0, 0.0, 60.0, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());

    std::atomic<bool> running{true};
    std::thread audio([&] {
        test::DeviceBlock device(0, 2, kBlock);
        while (running.load()) {
            device.process(engine.get());
            // About eight times real time: the worker keeps up.
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    });
    TolvikLoudnessReading r{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        r = tolvik_audio_engine_get_loudness(engine.get());
        if (r.has_short_term)
            break;
        test::poll(engine.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A restart from the control thread while the audio thread renders.
    tolvik_audio_engine_start_playback(engine.get());
    running = false;
    audio.join();
    ASSERT_TRUE(r.has_short_term);
    EXPECT_NEAR(r.short_term_lufs, -20.0, 0.3);
    EXPECT_NEAR(r.integrated_lufs, -20.0, 0.3);
}

}  // namespace
}  // namespace tolvik
