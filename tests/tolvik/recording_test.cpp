// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "codec/sample_conversion.h"
#include "media_fixture.h"
#include "recording/recording_audio_decimator.h"

namespace tolvik {
namespace {

TEST(Recording, SamplesRoundToTheNearestAndLimit) {
    const std::vector<std::pair<float, std::int16_t>> cases = {
        {1.0f, 32767}, {-1.0f, -32767}, {-1.5f, -32768}, {1.5f, 32767},
        {0.5f, 16384}, {-0.5f, -16384}, {0.0f, 0},       {std::nanf(""), 0}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(float_to_int16(in), out) << in;
}

TEST(Recording, TheWholeTakeReachesTheFileTheSummaryAndTheBuffer) {
    test::TempDir dir;
    const std::string path = dir / "Recordings/sub/take.wav";  // folders made on the way
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, nullptr, 48000.0);
    test::poll(engine.get());
    ASSERT_TRUE(tolvik_audio_engine_start_recording(engine.get(), 0, path.c_str()));
    EXPECT_TRUE(tolvik_audio_engine_is_recording(engine.get()));
    auto started = test::poll(engine.get());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].type, 1u);
    EXPECT_EQ(started[0].second, path);

    // 30 blocks: left a ramp with the edge values, right the negated ramp.
    test::DeviceBlock device(2, 2, 256);
    std::vector<float> left;
    std::vector<float> right;
    const std::size_t blocks = 30;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::size_t n = b * 256 + i;
            float v = static_cast<float>(n % 1000) / 500.0f - 1.0f;
            if (n == 5)
                v = 1.0f;
            if (n == 6)
                v = -1.5f;
            device.in[0][i] = v;
            device.in[1][i] = -v;
            left.push_back(v);
            right.push_back(-v);
        }
        device.process(engine.get());
        // The control thread polls now and then; the last frames are still queued at stop.
        if (b % 7 == 0)
            test::poll(engine.get());
    }
    // The live summary: one point per 2000 frames, copied unchanged at 24 points per
    // second. The worker writes the frames on its own; a later update shows them.
    const auto live_summary = [&] {
        return tolvik_audio_engine_copy_decimated_samples(engine.get(), path.c_str(), 0.0, 1.0,
                                                          24.0);
    };
    TolvikDecimatedSampleArray* live = live_summary();
    for (int i = 0; i < 2000 && tolvik_decimated_sample_array_get_length(live) < 3; ++i) {
        tolvik_decimated_sample_array_release(live);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        test::poll(engine.get());
        live = live_summary();
    }
    const std::size_t live_points = tolvik_decimated_sample_array_get_length(live);
    EXPECT_GE(live_points, 1u);
    if (live_points > 0) {
        const TolvikDecimatedSample first = tolvik_decimated_sample_array_get_at_index(live, 0);
        EXPECT_EQ(first.min, -1.5f);
        EXPECT_EQ(first.max, 1.0f);
    }
    tolvik_decimated_sample_array_release(live);

    tolvik_audio_engine_stop_recording(engine.get());
    EXPECT_FALSE(tolvik_audio_engine_is_recording(engine.get()));
    const auto stopped = test::poll_until(engine.get(), 1);
    EXPECT_EQ(stopped.back().second, path);
    // The finished file is loaded into the buffer registered under its path.
    const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(path));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->len(), blocks * 256);
    EXPECT_EQ(buffer->channel_count(), 2);
    test::poll_until(engine.get(), 3);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_FLOAT_EQ(buffer->get_sample(0, i),
                        static_cast<float>(float_to_int16(left[i]) / 32767.0))
            << i;
        ASSERT_FLOAT_EQ(buffer->get_sample(1, i),
                        static_cast<float>(float_to_int16(right[i]) / 32767.0))
            << i;
    }

    SF_INFO info{};
    const auto samples = test::read_pcm16(path, info);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(blocks * 256));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    ASSERT_EQ(samples.size(), 2 * left.size());
    EXPECT_EQ(samples[10], 32767);
    EXPECT_EQ(samples[12], -32768);
    EXPECT_EQ(samples[13], 32767);
    EXPECT_EQ(samples[2 * 7679], float_to_int16(left[7679]));
    // The canonical 44-byte header.
    const auto bytes = test::read_bytes(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(bytes.size(), 44 + blocks * 256 * 4);
    // An independent reader agrees.
    EXPECT_EQ(test::run_tool("soxi", "-s " + path), std::to_string(blocks * 256) + "\n");
}

TEST(Recording, StartNeedsAnInputAndStopWithoutATakeReportsNoPath) {
    test::TempDir dir;
    const std::string path = dir / "x.wav";
    auto engine = test::make_engine();
    EXPECT_FALSE(tolvik_audio_engine_start_recording(engine.get(), 0, path.c_str()));
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, 48000.0);
    EXPECT_FALSE(tolvik_audio_engine_start_recording(engine.get(), 0, path.c_str()));
    EXPECT_FALSE(tolvik_audio_engine_start_recording(engine.get(), 0, "\xff\xfe"));
    test::poll(engine.get());
    tolvik_audio_engine_stop_recording(engine.get());
    const auto updates = test::poll(engine.get());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].type, 1u);
    EXPECT_EQ(updates[0].second, "");
}

TEST(Recording, LiveSummaryBeforeTheFirstPointAndBetweenPoints) {
    RecordingAudioDecimator decimator(48000);
    EXPECT_EQ(decimator.get_decimated_samples(0.0, 0.5, 10.0),
              std::vector<DecimatedSample>(6, DecimatedSample{0.0f, 0.0f}));
    // Two inputs interleaved; the summary is of the first.
    std::vector<float> frames(2 * 4000, 0.0f);
    for (std::size_t i = 0; i < 2000; ++i)
        frames[2 * i] = 0.5f;
    for (std::size_t i = 2000; i < 4000; ++i)
        frames[2 * i] = -0.25f;
    frames[2 * 10] = std::nanf("");
    decimator.process(frames, 2, 0);
    ASSERT_EQ(decimator.points().size(), 2u);
    EXPECT_EQ(decimator.points()[0], (DecimatedSample{0.5f, 0.5f}));
    // Halfway between the two points, then beyond the last one.
    const auto mid = decimator.get_decimated_samples(1000.0 / 48000.0, 1000.0 / 48000.0, 30.0);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_FLOAT_EQ(mid[0].min, 0.125f);
    EXPECT_EQ(decimator.get_decimated_samples(1.0, 1.0, 30.0)[0],
              (DecimatedSample{-0.25f, -0.25f}));
}

// A process that records and is killed leaves a file every reader can read, with
// at most the last second missing.
TEST(Recording, AKilledRecorderLeavesAReadableFile) {
    test::TempDir dir;
    const std::string path = dir / "crash.wav";
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        TolvikAudioEngine* engine = tolvik_audio_engine_create();
        tolvik_audio_engine_prepare_audio_io(engine, 480, 1, 2, nullptr, 48000.0);
        tolvik_audio_engine_start_recording(engine, 0, path.c_str());
        test::DeviceBlock device(1, 2, 480);
        std::fill(device.in[0].begin(), device.in[0].end(), 0.25f);
        std::uint64_t frames = 0;
        for (;;) {  // real time: 10 ms of audio every 10 ms, an update each time
            // Told before it is captured: the parent's count is never below what was recorded.
            frames += 480;
            if (write(pipe_fds[1], &frames, sizeof frames) < 0)
                _exit(1);
            device.process(engine);
            tolvik_audio_engine_updates_release(tolvik_audio_engine_update(engine));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    close(pipe_fds[1]);
    std::uint64_t recorded = 0;
    // One count, waiting at most `timeout_ms` for it; false when none came.
    auto read_count = [&](int timeout_ms) {
        pollfd ready{pipe_fds[0], POLLIN, 0};
        std::uint64_t value = 0;
        if (poll(&ready, 1, timeout_ms) <= 0 ||
            read(pipe_fds[0], &value, sizeof value) != sizeof value)
            return false;
        recorded = value;
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until)
        read_count(100);
    // Stopped first, so that the count read last is the child's final one.
    kill(child, SIGSTOP);
    while (read_count(0)) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipe_fds[0]);
    ASSERT_GT(recorded, 48000u);

    SF_INFO info{};
    const auto samples = test::read_pcm16(path, info);
    EXPECT_EQ(info.channels, 1);
    EXPECT_GE(static_cast<std::uint64_t>(info.frames) + 48000, recorded);
    EXPECT_LE(static_cast<std::uint64_t>(info.frames), recorded);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back(), float_to_int16(0.25f));
    const std::string sox_frames = test::run_tool("soxi", "-s " + path);
    EXPECT_EQ(sox_frames, std::to_string(info.frames) + "\n");
}

}  // namespace
}  // namespace tolvik
