// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "codec/sample_conversion.h"
#include "media_fixture.h"
#include "recording/recording_controller.h"

// Takes recorded while other threads run: the encoding worker, a paced audio thread.
namespace tolvik {
namespace {

// The left channel counts frames: sample value k/16384 - 1/2 for frame k (mod 16384),
// so a file shows where it starts and whether any frame is missing or doubled.
constexpr std::size_t kCountPeriod = 16384;
float counting_sample(std::uint64_t frame) {
    return static_cast<float>(frame % kCountPeriod) / static_cast<float>(kCountPeriod) - 0.5f;
}
// Index of the first frame whose left sample is not the count continued from the
// first one; the size when all are.
std::size_t first_count_break(const std::vector<short>& interleaved, int channels) {
    std::uint64_t first = kCountPeriod;
    for (std::uint64_t k = 0; k < kCountPeriod; ++k) {
        if (float_to_int16(counting_sample(k)) == interleaved.at(0))
            first = k;
    }
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        if (interleaved[i * static_cast<std::size_t>(channels)] !=
            float_to_int16(counting_sample(first + i)))
            return i;
    }
    return frames;
}

// Device input `input` carries the count shifted by a second per input, so a file
// shows which input it holds, from which frame, and whether a frame is missing.
float input_sample(std::uint16_t input, std::uint64_t frame) {
    return counting_sample(frame + 1000u * input);
}

// The frame of input `input` that a file's first sample is; kCountPeriod when none.
std::uint64_t first_frame_of(const std::vector<short>& interleaved, std::uint16_t input) {
    for (std::uint64_t k = 0; k < kCountPeriod; ++k) {
        if (float_to_int16(input_sample(input, k)) == interleaved.at(0))
            return k;
    }
    return kCountPeriod;
}

// The encoding worker takes the frames off the queue itself: a control thread that
// does not poll for seconds (a busy window) loses nothing of any of four takes.
TEST(Recording, FourTakesDoNotDependOnTheControlThreadPolling) {
    test::TempDir dir;
    constexpr std::uint16_t kTakes = 4;
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, kTakes, 2, nullptr, 48000.0);
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> processed{0};
    std::thread audio([&] {  // paced like a device: 256 frames every 5.3 ms
        test::DeviceBlock device(kTakes, 2, 256);
        auto next = std::chrono::steady_clock::now();
        for (std::uint64_t frame = 0; running.load(); next += std::chrono::microseconds(5333)) {
            for (std::size_t i = 0; i < 256; ++i, ++frame) {
                for (std::uint16_t c = 0; c < kTakes; ++c)
                    device.in[c][i] = input_sample(c, frame);
            }
            device.process(engine.get());
            processed.fetch_add(256);
            std::this_thread::sleep_until(next);
        }
    });
    test::poll(engine.get());
    std::vector<std::string> paths;
    std::vector<TolvikRecordingTake> takes;
    for (std::uint16_t c = 0; c < kTakes; ++c)
        paths.push_back(dir / ("take-" + std::to_string(c) + ".wav"));
    for (std::uint16_t c = 0; c < kTakes; ++c)
        takes.push_back(TolvikRecordingTake{c, paths[c].c_str(), {c, 0}, 1});
    const std::uint64_t before = processed.load();
    ASSERT_TRUE(tolvik_audio_engine_start_recordings(engine.get(), takes.data(), takes.size()));
    std::this_thread::sleep_for(std::chrono::seconds(5));  // no update at all: 2.5 times the queue
    tolvik_audio_engine_stop_recording(engine.get());
    const std::uint64_t after = processed.load();
    const auto updates = test::poll_until(engine.get(), 1);
    running = false;
    audio.join();
    EXPECT_EQ(test::count_of(updates, 11), 0u) << "frames were reported lost";

    std::optional<std::uint64_t> first;
    for (std::uint16_t c = 0; c < kTakes; ++c) {
        const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(paths[c]));
        ASSERT_TRUE(buffer);
        // Every frame captured between start and stop, give or take the blocks under
        // way (the audio thread counts a block after processing it, so one being
        // processed when the stop is sent may be in the take but not yet counted).
        EXPECT_LE(buffer->len(), after - before + 256);
        EXPECT_GE(buffer->len() + 2 * 256, after - before);
    }
    test::poll_until(engine.get(), 3);  // the files are finished and loading
    for (std::uint16_t c = 0; c < kTakes; ++c) {
        SF_INFO info{};
        const auto samples = test::read_pcm16(paths[c], info);
        ASSERT_EQ(info.channels, 1);
        ASSERT_GT(info.frames, 4 * 48000);
        const std::uint64_t start = first_frame_of(samples, c);
        if (!first)
            first = start;
        EXPECT_EQ(start, *first) << "take " << c << " started elsewhere";
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i], float_to_int16(input_sample(c, start + i)))
                << "take " << c << ", frame " << i;
    }
}

// Each take holds exactly its own inputs, every one from the same device frame to
// the same end; an input the device lacks records silence of the same length.
TEST(Recording, SeveralTakesEachHoldTheirOwnInputsFromTheSameFrame) {
    constexpr std::uint16_t kInputs = 8;
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint16_t>> inputs;  // one list per take
    };
    const std::vector<Case> cases = {
        {"two", {{1}, {0}}},
        {"four, one stereo, one missing input", {{0}, {2, 3}, {7}, {11}}},
        {"eight", {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto engine = test::make_engine();
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, kInputs, 2, nullptr, 48000.0);
        test::DeviceBlock device(kInputs, 2, 256);
        std::uint64_t frame = 0;
        const auto run = [&](std::size_t blocks) {
            for (std::size_t b = 0; b < blocks; ++b) {
                for (std::size_t i = 0; i < 256; ++i, ++frame) {
                    for (std::uint16_t in = 0; in < kInputs; ++in)
                        device.in[in][i] = input_sample(in, frame);
                }
                device.process(engine.get());
                if (b % 5 == 0)
                    test::poll(engine.get());
            }
        };
        run(3);  // the device ran before the takes start
        std::vector<std::string> paths;
        for (std::size_t t = 0; t < c.inputs.size(); ++t)
            paths.push_back(dir / ("take-" + std::to_string(t) + ".wav"));
        std::vector<TolvikRecordingTake> takes;
        for (std::size_t t = 0; t < c.inputs.size(); ++t) {
            TolvikRecordingTake take{t,
                                     paths[t].c_str(),
                                     {c.inputs[t][0], 0},
                                     static_cast<std::uint16_t>(c.inputs[t].size())};
            if (c.inputs[t].size() == 2)
                take.inputs[1] = c.inputs[t][1];
            takes.push_back(take);
        }
        ASSERT_TRUE(tolvik_audio_engine_start_recordings(engine.get(), takes.data(), takes.size()));
        EXPECT_FALSE(tolvik_audio_engine_start_recordings(engine.get(), takes.data(), 1))
            << "a second recording while one runs";
        run(40);
        tolvik_audio_engine_stop_recording(engine.get());
        const auto stopped = test::poll(engine.get());  // stop reports at once
        EXPECT_EQ(test::count_of(stopped, 1), c.inputs.size()) << "one stop for each file";
        test::poll_until(engine.get(), 3);

        for (std::size_t t = 0; t < c.inputs.size(); ++t) {
            SCOPED_TRACE("take " + std::to_string(t));
            SF_INFO info{};
            const auto samples = test::read_pcm16(paths[t], info);
            const auto channels = static_cast<std::size_t>(info.channels);
            ASSERT_EQ(channels, c.inputs[t].size());
            ASSERT_EQ(info.frames, 40 * 256);
            for (std::size_t ch = 0; ch < channels; ++ch) {
                const std::uint16_t in = c.inputs[t][ch];
                for (std::size_t i = 0; i < static_cast<std::size_t>(info.frames); ++i) {
                    const short expected =
                        in < kInputs ? float_to_int16(input_sample(in, 3 * 256 + i)) : 0;
                    ASSERT_EQ(samples[i * channels + ch], expected)
                        << "channel " << ch << ", frame " << i;
                }
            }
        }
    }
}

// When the disk stalls for longer than the queue holds, the frames that did not fit
// become silence of the same length, so the take stays in time, and the loss is
// reported.
TEST(Recording, FramesLostToAStalledWriterBecomeSilenceAndAreReported) {
    test::TempDir dir;
    const std::string path = dir / "stalled.wav";
    Collector collector;
    auto [loads, load_requests] = morvane::make_channel<DecodingRequest>();
    std::promise<void> disk_free;
    const std::shared_future<void> disk = disk_free.get_future().share();
    // 1000 Hz keeps it small: the queue holds 2000 frames.
    auto recording =
        std::make_unique<RecordingController>(collector, 1000, 2, loads, [disk] { disk.wait(); });

    recording->start({TakeFile{path, {0, 1}}}, recording->captured());
    std::vector<float> block(2 * 32);
    for (std::uint64_t frame = 0; frame < 3008;) {  // the worker is held up: 1008 frames do not fit
        for (std::size_t i = 0; i < 32; ++i, ++frame) {
            block[2 * i] = counting_sample(frame);
            block[2 * i + 1] = 0.0f;
        }
        recording->queue()->push(block);
    }
    const Shared<ChunkedLpcmBuffer> buffer = recording->stop(recording->captured()).at(0);
    EXPECT_EQ(buffer->len(), 3008u);
    disk_free.set_value();

    std::optional<DecodingRequest> load;
    for (int i = 0; i < 2000 && !load; ++i) {
        load = load_requests.try_receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(load) << "the finished file was never handed on";
    std::vector<LostFrames> lost;
    for (int i = 0; i < 200 && lost.empty(); ++i)
        lost = recording->update();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].path, path);
    EXPECT_EQ(lost[0].frames, 1008u);

    SF_INFO info{};
    const auto samples = test::read_pcm16(path, info);
    ASSERT_EQ(info.frames, 3008);
    EXPECT_EQ(first_count_break(samples, 2), 2000u);  // what the queue held, in order
    for (std::size_t i = 2000 * 2; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << i;
    recording.reset();
    load.reset();
    collector.free_retired();
}

}  // namespace
}  // namespace tolvik
