// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "engine_fixture.h"
#include "media_fixture.h"

namespace tolvik {
namespace {

void touching_plugin(void* handle, float* samples, std::uint64_t channels, std::uint64_t frames) {
    // Reads the handle's memory, as a real plug-in would: a use after the host got
    // the handle back would show up as a race.
    const int weight = *static_cast<const int*>(handle);
    for (std::uint64_t i = 0; i < channels * frames; ++i)
        samples[i] *= static_cast<float>(weight) * 0.5f;
}

// A real audio thread renders while the control thread changes everything it may
// change and polls updates. Every handle the audio thread took out of a slot must
// come back exactly once.
TEST(ThreadedEngine, ControlAndAudioThreadsShareOnlyRingsAndAtomics) {
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 128, 2, 2, &touching_plugin, 48000.0);
    for (std::size_t i = 0; i < 4; ++i) {
        engine->engine.register_buffer(test::make_buffer(
            engine->engine.collector(), "/a/" + std::to_string(i), i % 2 == 0 ? 48000 : 44100,
            {std::vector<float>(20000, 0.1f * static_cast<float>(i + 1))}));
    }
    tolvik_audio_engine_start_playback(engine.get());

    std::atomic<bool> running{true};
    std::thread audio([&] {
        test::DeviceBlock device(2, 2, 128);
        while (running.load()) {
            device.process(engine.get());
            std::this_thread::yield();
        }
    });

    std::vector<std::unique_ptr<int>> handles;
    std::map<void*, int> returned;
    std::array<void*, 68> slots{};  // what the host believes each slot holds
    auto collect = [&] {
        for (const auto& update : test::poll(engine.get())) {
            if (update.type == 10)
                ++returned[update.handle];
        }
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<test::ClipSpec> clips;
        for (std::size_t track = 0; track < 4; ++track) {
            const double start =
                0.01 * static_cast<double>(round % 5) + 0.003 * static_cast<double>(track);
            clips.push_back(
                {track, "/a/" + std::to_string(track), 0.0, start, start + 0.2, 0.01, 0.01});
        }
        test::send_sequence(engine.get(), 4, clips);
        handles.push_back(std::make_unique<int>(round % 3));
        const std::int64_t strip = round % 4 == 0 ? -1 : round % 16;
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(), strip, round % 4,
                                                 handles.back().get());
        slots[(strip < 0 ? 64 : static_cast<std::size_t>(strip) * 4) + round % 4] =
            handles.back().get();
        tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), round % 16, (round + 1) % 4,
                                                  round % 2 == 0);
        tolvik_audio_engine_set_output_gain_at_index(engine.get(), round % 16,
                                                     0.5f + 0.001f * static_cast<float>(round));
        if (round % 50 == 25) {
            // Rearranges what is mounted, as the host does after reordering tracks.
            std::rotate(slots.begin(), slots.begin() + 5, slots.end());
            std::vector<TolvikPluginSlotEntry> layout;
            for (void* handle : slots)
                layout.push_back({handle, false});
            tolvik_audio_engine_update_plugin_slot_layout(engine.get(), layout.data(),
                                                          layout.size());
        }
        if (round % 40 == 39)
            tolvik_audio_engine_set_playhead_position(engine.get(), 0.0);
        (void)tolvik_audio_engine_get_master_output_peak_level(engine.get());
        (void)tolvik_audio_engine_get_playhead_position(engine.get());
        TolvikDecimatedSampleArray* summary = tolvik_audio_engine_copy_decimated_samples(
            engine.get(), "cache:///master", 0.0, 1.0, 100.0);
        tolvik_decimated_sample_array_release(summary);
        collect();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    tolvik_audio_engine_unmount_all_plugins(engine.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (returned.size() < handles.size() && std::chrono::steady_clock::now() < deadline) {
        collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running = false;
    audio.join();
    tolvik_audio_engine_stop_audio_io(engine.get());
    collect();

    EXPECT_EQ(returned.size(), handles.size());
    for (const auto& [handle, count] : returned)
        EXPECT_EQ(count, 1) << handle;
}

// The audio thread captures and plays while the control thread records takes,
// imports the finished files and exports: the encoding, decoding and export
// workers run beside it.
TEST(ThreadedEngine, RecordingImportAndExportBesideTheAudioThread) {
    test::TempDir dir;
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 128, 2, 2, nullptr, 48000.0);
    std::atomic<bool> running{true};
    std::thread audio([&] {
        test::DeviceBlock device(2, 2, 128);
        std::fill(device.in[0].begin(), device.in[0].end(), 0.5f);
        while (running.load()) {
            device.process(engine.get());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::size_t loaded = 0;
    std::size_t imported = 0;
    std::size_t exported = 0;
    auto collect = [&] {
        for (const auto& update : test::poll(engine.get())) {
            loaded += update.type == 3 ? 1 : 0;
            imported += update.type == 4 ? 1 : 0;
            exported += update.type == 9 ? 1 : 0;
        }
    };
    // Long enough to be decoded in two halves at once.
    const std::string long_file = dir / "long.wav";
    test::run_tool("sox", "-r 48000 -n -c 2 -b 16 " + long_file + " synth 300000s sine 300");
    tolvik_audio_engine_create_buffer_from_file(engine.get(), long_file.c_str());
    for (int take = 0; take < 4; ++take) {
        const std::string path = dir / ("take" + std::to_string(take) + ".wav");
        // Not an ASSERT: leaving now would destroy the running audio thread's std::thread.
        EXPECT_TRUE(tolvik_audio_engine_start_recording(engine.get(), 0, path.c_str()));
        for (int tick = 0; tick < 15; ++tick) {
            collect();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        tolvik_audio_engine_stop_recording(engine.get());
        test::send_sequence(engine.get(), 1, {{0, path, 0.0, 0.0, 0.05, 0.0, 0.0}});
        tolvik_audio_engine_start_playback(engine.get());
        if (take > 0) {
            const std::string previous = dir / ("take" + std::to_string(take - 1) + ".wav");
            tolvik_audio_engine_create_buffer_from_file(engine.get(), previous.c_str());
        }
        TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
        tolvik_audio_engine_export_to_file(engine.get(), (dir / "mix.wav").c_str(), false, 2, 48000,
                                           256, nullptr, map);
        tolvik_plugin_substitution_map_release(map);
        collect();
    }
    // A new export replaces one still running, so at least the last one finishes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((loaded < 4 + 19 || imported < 1 || exported < 1) &&
           std::chrono::steady_clock::now() < deadline) {
        collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    running.store(false);
    audio.join();
    EXPECT_GE(loaded, 4u + 19u);
    // The long file once; a take imported again is read whole at once when its
    // file was finished by then.
    EXPECT_GE(imported, 1u);
    EXPECT_LE(imported, 4u);
    EXPECT_GE(exported, 1u);
    engine.reset();
}

}  // namespace
}  // namespace tolvik
