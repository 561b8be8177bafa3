// SPDX-License-Identifier: GPL-3.0-or-later
// Effects that delay their output must not move their track against the others.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "codec/sample_conversion.h"
#include "media_fixture.h"

namespace tolvik {
namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kClickFrame = 10000;
constexpr std::uint64_t kEffectLatency = 512;

// An effect that only delays its input by 512 frames, and says so.
struct DelayEffect {
    std::vector<float> ring = std::vector<float>(2 * kEffectLatency, 0.0f);
    std::size_t position = 0;
};

void delay_process(void* handle, float* samples, std::uint64_t channels, std::uint64_t frames) {
    auto& effect = *static_cast<DelayEffect*>(handle);
    for (std::uint64_t f = 0; f < frames; ++f) {
        for (std::uint64_t c = 0; c < channels; ++c) {
            float& slot = effect.ring[2 * effect.position + c];
            std::swap(slot, samples[f * channels + c]);
        }
        effect.position = (effect.position + 1) % kEffectLatency;
    }
}

std::uint64_t delay_latency(void* handle) {
    return handle != nullptr ? kEffectLatency : 0;
}

// The frames where the first output channel is not silent, with their values.
std::vector<std::pair<std::size_t, float>> sounding(const std::vector<float>& samples,
                                                    std::size_t step = 1) {
    std::vector<std::pair<std::size_t, float>> found;
    for (std::size_t i = 0; i < samples.size(); i += step) {
        if (samples[i] != 0.0f)
            found.emplace_back(i / step, samples[i]);
    }
    return found;
}

class LatencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        tolvik_audio_engine_set_plugin_latency_callback(engine.get(), &delay_latency);
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, &delay_process, kRate);
        std::vector<float> click(static_cast<std::size_t>(kRate), 0.0f);
        click[kClickFrame] = 0.25f;
        engine->engine.register_buffer(
            test::make_buffer(engine->engine.collector(), "click", 48000, {click}));
        // The same click on two tracks; the second runs through the delaying effect.
        test::send_sequence(
            engine.get(), 2,
            {{0, "click", 0.0, 0.0, 1.0, 0.0, 0.0}, {1, "click", 0.0, 0.0, 1.0, 0.0, 0.0}});
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 1, 0, &live);
        test::poll(engine.get());
    }

    std::vector<float> play(std::size_t frames) {
        std::vector<float> left;
        for (std::size_t done = 0; done < frames; done += 256) {
            test::DeviceBlock device(0, 2, 256);
            device.process(engine.get());
            left.insert(left.end(), device.out[0].begin(), device.out[0].end());
        }
        return left;
    }

    DelayEffect live;
    test::EnginePtr engine = test::make_engine();
    test::TempDir dir;
};

TEST_F(LatencyTest, BothClicksLeaveTheMasterOnTheSameSampleInPlaybackAndExport) {
    play(256);  // stopped: the mount is applied
    tolvik_audio_engine_start_playback(engine.get());
    const std::vector<float> played = play(16384);
    // One click of both tracks together, as late as the effect makes its track.
    using Found = std::vector<std::pair<std::size_t, float>>;
    EXPECT_EQ(sounding(played), (Found{{kClickFrame + kEffectLatency, 0.5f}}));
    // The playhead shows what is heard: 512 frames behind what was read.
    EXPECT_NEAR(tolvik_audio_engine_get_playhead_position(engine.get()),
                static_cast<double>(16384 - kEffectLatency) / kRate, 1e-9);
    // The master waveform holds the click where it is on the timeline.
    test::poll(engine.get());
    const auto& cache = engine->engine.io_state()->master_cache.buffer();
    EXPECT_EQ(cache->get_sample(0, kClickFrame), 0.5f);
    EXPECT_EQ(cache->get_sample(0, kClickFrame + kEffectLatency), 0.0f);

    // The export lines the click up with the timeline itself, and is as long as
    // an export without effects.
    DelayEffect second;
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_plugin_substitution_map_insert(map, &live, &second);
    const std::string path = dir / "mix.wav";
    tolvik_audio_engine_export_to_file(engine.get(), path.c_str(), false, 2, 48000, 256, nullptr,
                                       map);
    tolvik_plugin_substitution_map_release(map);
    EXPECT_EQ(test::poll_until(engine.get(), 9).back().second, "");
    SF_INFO info{};
    const std::vector<short> written = test::read_pcm16(path, info);
    EXPECT_NEAR(static_cast<double>(info.frames), kRate, 32.0);
    std::vector<float> left;
    for (std::size_t i = 0; i < written.size(); i += 2)
        left.push_back(static_cast<float>(written[i]));
    EXPECT_EQ(sounding(left), (Found{{kClickFrame, static_cast<float>(float_to_int16(0.5f))}}));
}

TEST_F(LatencyTest, ABypassedEffectDelaysNothing) {
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), 1, 0, true);
    play(256);
    tolvik_audio_engine_start_playback(engine.get());
    using Found = std::vector<std::pair<std::size_t, float>>;
    EXPECT_EQ(sounding(play(16384)), (Found{{kClickFrame, 0.5f}}))
        << "the bypassed slot passes the second track's click undelayed, onto the first one's";
}

// The delays change while audio runs through them: the output glides from one
// to the other instead of stepping.
TEST_F(LatencyTest, MountingALatentEffectWhilePlayingDoesNotStep) {
    tolvik_audio_engine_unmount_plugin_at_slot(engine.get(), 1, 0);
    std::vector<float> tone(static_cast<std::size_t>(kRate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 200.0 *
                                                      static_cast<double>(i) / kRate));
    engine->engine.register_buffer(
        test::make_buffer(engine->engine.collector(), "tone", 48000, {tone}));
    test::send_sequence(engine.get(), 2, {{0, "tone", 0.0, 0.0, 1.0, 0.0, 0.0}});
    play(256);
    tolvik_audio_engine_start_playback(engine.get());
    std::vector<float> played = play(4096);
    // The second track is empty: only the first track's delay changes.
    tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 1, 0, &live);
    const std::vector<float> after = play(8192);
    played.insert(played.end(), after.begin(), after.end());
    // A 200 Hz tone at 0.25 moves by at most 0.0066 a frame; a jump of 512 frames
    // would step by up to 0.5. (The first sub-block of a playback is silence.)
    float largest = 0.0f;
    std::size_t where = 0;
    for (std::size_t i = 64; i < played.size(); ++i) {
        if (std::abs(played[i] - played[i - 1]) > largest) {
            largest = std::abs(played[i] - played[i - 1]);
            where = i;
        }
    }
    EXPECT_LT(largest, 0.02f) << "at frame " << where << ": " << played[where - 1] << " then "
                              << played[where];
    EXPECT_NEAR(tolvik_audio_engine_get_playhead_position(engine.get()),
                static_cast<double>(4096 + 8192 - kEffectLatency) / kRate, 1e-9);
}

}  // namespace
}  // namespace tolvik
