// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <future>
#include <string>

#include "allocation_counter.h"
#include "engine_fixture.h"

namespace tolvik {
namespace {

using morvane::test::ScopedAllocationCount;

void scaling_plugin(void*, float* samples, std::uint64_t channels, std::uint64_t frames) {
    for (std::uint64_t i = 0; i < channels * frames; ++i)
        samples[i] *= 0.5f;
}

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, &scaling_plugin, 44100.0);
        load_buffers("");
        ScopedAllocationCount::reset();
    }
    // 16 sources, half at 48 kHz (resampled), mono and stereo, longer than one chunk.
    void load_buffers(const std::string& suffix) {
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint32_t rate = i % 2 == 0 ? 44100 : 48000;
            std::vector<std::vector<float>> channels(i % 3 == 0 ? 1 : 2,
                                                     std::vector<float>(3 * 16384 + 100));
            for (auto& channel : channels) {
                for (std::size_t k = 0; k < channel.size(); ++k)
                    channel[k] = std::sin(0.001f * static_cast<float>(k * (i + 1)));
            }
            engine->engine.register_buffer(
                test::make_buffer(engine->engine.collector(), id(i) + suffix, rate, channels));
        }
    }
    static std::string id(std::size_t i) { return "/audio/" + std::to_string(i) + ".wav"; }
    // Several short clips per track with fades, starting inside sub-blocks.
    void send_sequence(double offset, const std::string& suffix, double gain_db = 0.0) {
        std::vector<test::ClipSpec> clips;
        for (std::size_t track = 0; track < 16; ++track) {
            for (std::size_t k = 0; k < 4; ++k) {
                const double start =
                    offset + 0.05 * static_cast<double>(k) + 0.0001 * static_cast<double>(track);
                clips.push_back({track, id(track) + suffix, 0.01 * static_cast<double>(k), start,
                                 start + 0.045, 0.01, 0.02, gain_db});
            }
        }
        test::send_sequence(engine.get(), 16, clips);
    }
    void process_counted(std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) {
            ScopedAllocationCount counting;
            device.process(engine.get());
        }
    }

    test::EnginePtr engine = test::make_engine();
    test::DeviceBlock device{2, 2, 256};
    std::array<int, 80> plugins{};
};

TEST_F(RealtimeTest, ProcessNeitherAllocatesNorFrees) {
    std::vector<TolvikPluginSlotEntry> layout(68, TolvikPluginSlotEntry{nullptr, false});
    for (std::size_t i = 0; i < 68; ++i)
        layout[i] = {&plugins[i], i % 5 == 0};
    tolvik_audio_engine_update_plugin_slot_layout(engine.get(), layout.data(), layout.size());
    tolvik_audio_engine_set_output_gain_at_index(engine.get(), 3, 0.8f);
    send_sequence(0.0, "");
    tolvik_audio_engine_start_playback(engine.get());

    for (std::size_t round = 0; round < 40; ++round) {
        process_counted(4);
        // Control-side traffic between device blocks: sequence swaps, slot commands,
        // bypass, registry changes that leave the audio thread with the last reference.
        send_sequence(0.02 * static_cast<double>(round % 3), round % 4 == 3 ? "-new" : "");
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(),
                                                 static_cast<std::int64_t>(round % 16), round % 4,
                                                 &plugins[68 + round % 10]);
        tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), -1, round % 4, round % 2 == 0);
        if (round % 7 == 0)
            tolvik_audio_engine_unmount_plugin_at_slot(engine.get(), 2, 1);
        if (round % 9 == 0)
            tolvik_audio_engine_update_plugin_slot_layout(engine.get(), layout.data(),
                                                          layout.size());
        if (round % 4 == 2) {
            tolvik_audio_engine_reset(engine.get());
            load_buffers("");
            load_buffers("-new");
            tolvik_audio_engine_start_playback(engine.get());
        }
        if (round % 5 == 4)
            tolvik_audio_engine_set_playhead_position(engine.get(), 0.0);
        test::poll(engine.get());
    }
    process_counted(4);

    EXPECT_EQ(ScopedAllocationCount::allocations(), 0u);
    EXPECT_EQ(ScopedAllocationCount::frees(), 0u);
    // The scenario did reach the audio: meters moved and the cache filled.
    EXPECT_GT(tolvik_audio_engine_get_master_output_peak_level(engine.get()).left, -60.0f);
    EXPECT_GT(tolvik_audio_engine_get_playhead_position(engine.get()), 0.0);
}

// A new gain for clips that go on playing sets their gain gliding; some changes
// come before the last one has arrived.
TEST_F(RealtimeTest, ClipGainChangesWhilePlayingNeitherAllocateNorFree) {
    send_sequence(0.0, "");
    tolvik_audio_engine_start_playback(engine.get());
    for (std::size_t round = 0; round < 30; ++round) {
        process_counted(1 + round % 3);
        send_sequence(0.0, "", -6.0 * static_cast<double>(round % 4));
        test::poll(engine.get());
    }
    process_counted(4);

    EXPECT_EQ(ScopedAllocationCount::allocations(), 0u);
    EXPECT_EQ(ScopedAllocationCount::frees(), 0u);
    EXPECT_GT(tolvik_audio_engine_get_master_output_peak_level(engine.get()).left, -60.0f);
}

// Recording adds pushing captured frames into the recording queue; starting and
// stopping takes, file writing and loading happen on other threads.
TEST_F(RealtimeTest, RecordingNeitherAllocatesNorFrees) {
    test::TempDir dir;
    send_sequence(0.0, "");
    tolvik_audio_engine_start_playback(engine.get());
    for (std::size_t b = 0; b < 256; ++b)
        device.in[0][b] = device.in[1][b] = 0.1f * static_cast<float>(b % 7);
    for (std::size_t take = 0; take < 3; ++take) {
        const std::string path = dir / ("take" + std::to_string(take) + ".wav");
        const std::string other = dir / ("take" + std::to_string(take) + "b.wav");
        // The last recording takes each input to a file of its own.
        const std::array<TolvikRecordingTake, 2> takes = {
            TolvikRecordingTake{take, path.c_str(), {0, 0}, 1},
            TolvikRecordingTake{take + 1, other.c_str(), {1, 0}, 1}};
        if (take < 2)
            ASSERT_TRUE(tolvik_audio_engine_start_recording(engine.get(), take, path.c_str()));
        else
            ASSERT_TRUE(
                tolvik_audio_engine_start_recordings(engine.get(), takes.data(), takes.size()));
        for (std::size_t round = 0; round < 20; ++round) {
            process_counted(3);
            test::poll(engine.get());
        }
        process_counted(2);
        tolvik_audio_engine_stop_recording(engine.get());
        process_counted(2);
        test::poll(engine.get());
    }
    EXPECT_EQ(ScopedAllocationCount::allocations(), 0u);
    EXPECT_EQ(ScopedAllocationCount::frees(), 0u);
    // The takes did reach their files.
    engine.reset();
    EXPECT_GT(std::filesystem::file_size(dir / "take1.wav"), 44u + 60u * 256u * 4u);
    EXPECT_GT(std::filesystem::file_size(dir / "take2.wav"), 44u + 60u * 256u * 2u);
    EXPECT_GT(std::filesystem::file_size(dir / "take2b.wav"), 44u + 60u * 256u * 2u);
}

// The master goes to the loudness meter's ring while playing and recording; a
// ring the worker has not drained drops pieces instead of waiting or growing.
TEST_F(RealtimeTest, FeedingTheLoudnessMeterNeitherAllocatesNorFrees) {
    send_sequence(0.0, "");
    tolvik_audio_engine_start_playback(engine.get());
    process_counted(8);
    engine->engine.loudness_monitor().drain_now();
    // Far more than the ring holds, as when the worker is starved.
    process_counted(600);
    engine->engine.loudness_monitor().drain_now();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.0);
    tolvik_audio_engine_start_playback(engine.get());  // a restart, where the clips play
    process_counted(8);
    EXPECT_EQ(ScopedAllocationCount::allocations(), 0u);
    EXPECT_EQ(ScopedAllocationCount::frees(), 0u);
    engine->engine.loudness_monitor().drain_now();
    const TolvikLoudnessReading reading = tolvik_audio_engine_get_loudness(engine.get());
    EXPECT_TRUE(reading.has_true_peak);  // the pieces did reach the meter
}

// A control-side reader inside the current-sequence cell (a length query while
// playing, preempted at the wrong moment) must not hold the audio thread up.
TEST(AudioThreadNeverWaits, OnAReaderOfTheCurrentSequence) {
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 32, 0, 2, nullptr, 48000.0);
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "a.wav", 48000,
                                                     {std::vector<float>(100, 0.5f)}));
    const auto send = [&](double length) {
        test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, length, 0.0, 0.0}});
    };
    AudioRenderer& renderer = *engine->engine.renderer();
    test::DeviceBlock device(0, 2, 32);
    send(1.0);
    device.process(engine.get());
    const Shared<PlaybackSequence> first = renderer.current_sequence();
    ASSERT_EQ(first->length(), 1.0);
    EXPECT_EQ(first.use_count(), 3u);  // the cell's, the sender's (last sent) and ours

    send(2.0);
    std::future<void> block;
    {
        const SharedCell<PlaybackSequence>::ReaderScope reader(renderer.sequence_cell());
        block = std::async(std::launch::async, [&] { device.process(engine.get()); });
        const bool finished = block.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(finished) << "the audio thread waited for a control-side reader";
        if (finished) {
            EXPECT_EQ(renderer.playback_length(), 2.0);  // adopted all the same
            EXPECT_EQ(first.use_count(), 2u);  // but the old one is still held for the reader
            send(3.0);
            device.process(engine.get());  // waits in the queue, the audio thread does not
            EXPECT_EQ(renderer.playback_length(), 2.0);
        }
    }
    block.wait();
    device.process(engine.get());
    EXPECT_EQ(renderer.playback_length(), 3.0);
    EXPECT_EQ(first.use_count(), 1u);  // let go once the reader left
}

TEST_F(RealtimeTest, TheCounterSeesAllocations) {
    {
        // Through a volatile pointer, so that the pairs are not optimised away.
        static void* volatile sink = nullptr;
        ScopedAllocationCount counting;
        sink = new int(3);
        delete static_cast<int*>(sink);
        sink = std::malloc(16);
        std::free(sink);
    }
    EXPECT_EQ(ScopedAllocationCount::allocations(), 2u);
    EXPECT_EQ(ScopedAllocationCount::frees(), 2u);
}

}  // namespace
}  // namespace tolvik
