// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <future>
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

// The encoding worker takes the frames off the queue itself: a control thread that
// does not poll for seconds (a busy window) loses nothing of the take.
TEST(Recording, ATakeDoesNotDependOnTheControlThreadPolling) {
    test::TempDir dir;
    const std::string path = dir / "take.wav";
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, nullptr, 48000.0);
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> processed{0};
    std::thread audio([&] {  // paced like a device: 256 frames every 5.3 ms
        test::DeviceBlock device(2, 2, 256);
        auto next = std::chrono::steady_clock::now();
        for (std::uint64_t frame = 0; running.load(); next += std::chrono::microseconds(5333)) {
            for (std::size_t i = 0; i < 256; ++i, ++frame)
                device.in[0][i] = device.in[1][i] = counting_sample(frame);
            device.process(engine.get());
            processed.fetch_add(256);
            std::this_thread::sleep_until(next);
        }
    });
    test::poll(engine.get());
    const std::uint64_t before = processed.load();
    ASSERT_TRUE(tolvik_audio_engine_start_recording(engine.get(), 0, path.c_str()));
    std::this_thread::sleep_for(std::chrono::seconds(5));  // no update at all: 2.5 times the queue
    tolvik_audio_engine_stop_recording(engine.get());
    const std::uint64_t after = processed.load();
    const auto updates = test::poll_until(engine.get(), 1);
    running = false;
    audio.join();
    EXPECT_EQ(test::count_of(updates, 11), 0u) << "frames were reported lost";

    const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(path));
    ASSERT_TRUE(buffer);
    // Every frame captured between start and stop, give or take the blocks under way
    // (the audio thread counts a block after processing it, so one being processed
    // when the stop is sent may be in the take but not yet counted).
    EXPECT_LE(buffer->len(), after - before + 256);
    EXPECT_GE(buffer->len() + 2 * 256, after - before);
    test::poll_until(engine.get(), 3);  // the file is finished and loading
    SF_INFO info{};
    const auto samples = test::read_pcm16(path, info);
    EXPECT_EQ(static_cast<std::size_t>(info.frames), buffer->len());
    ASSERT_GT(info.frames, 4 * 48000);
    EXPECT_EQ(first_count_break(samples, info.channels), static_cast<std::size_t>(info.frames));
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

    recording->start(path, recording->captured());
    std::vector<AudioFrame> block(32);
    for (std::uint64_t frame = 0; frame < 3008;) {  // the worker is held up: 1008 frames do not fit
        for (AudioFrame& f : block)
            f = {counting_sample(frame), 0.0f}, ++frame;
        recording->queue()->push(block);
    }
    const Shared<ChunkedLpcmBuffer> buffer = recording->stop(recording->captured());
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
