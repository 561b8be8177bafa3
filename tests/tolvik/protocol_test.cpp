// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine_fixture.h"

namespace tolvik {
namespace {

using test::DeviceBlock;
using test::poll;
using test::types_of;
using Types = std::vector<std::uint32_t>;

// Each step polls and compares the sequence of update types, so order and duplicates both matter.
TEST(UpdateProtocol, ListsAndTheirOrder) {
    auto engine = test::make_engine();
    EXPECT_TRUE(poll(engine.get()).empty());

    // Without a device context: stop still reports, start does nothing.
    tolvik_audio_engine_start_playback(engine.get());
    // Without a device, start queues no update.
    EXPECT_TRUE(poll(engine.get()).empty());
    tolvik_audio_engine_stop_playback(engine.get());
    auto updates = poll(engine.get());
    // Stop yields a single type-0 update whose flag is false.
    ASSERT_EQ(types_of(updates), Types{0});
    EXPECT_FALSE(updates[0].flag);

    tolvik_audio_engine_stop_playback(engine.get());  // discarded by the reset
    tolvik_audio_engine_reset(engine.get());
    updates = poll(engine.get());
    // Only one type 0 comes back, not one per stop, followed by the reset's type 1.
    ASSERT_EQ(types_of(updates), (Types{0, 1}));
    EXPECT_FALSE(updates[1].flag);
    EXPECT_EQ(updates[1].second, "");  // an empty string, never null

    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, nullptr, 44100.0);
    // A successful prepare queues type 6.
    EXPECT_EQ(types_of(poll(engine.get())), Types{6});
    tolvik_audio_engine_start_playback(engine.get());
    // is_playing is true straight after the call, before any device block has run.
    EXPECT_TRUE(tolvik_audio_engine_is_playing(engine.get()));
    updates = poll(engine.get());
    ASSERT_EQ(types_of(updates), Types{0});
    // The type-0 flag follows playback: true after start, false after stop.
    EXPECT_TRUE(updates[0].flag);

    tolvik_audio_engine_reset(engine.get());
    EXPECT_FALSE(tolvik_audio_engine_is_playing(engine.get()));
    // A reset while playing gives the stop's 0, then 1, then 6 because a device is still prepared.
    EXPECT_EQ(types_of(poll(engine.get())), (Types{0, 1, 6}));

    // A device without outputs cannot play.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 0, nullptr, 44100.0);
    poll(engine.get());
    tolvik_audio_engine_start_playback(engine.get());
    // With zero outputs, start queues nothing, just as it does with no device.
    EXPECT_TRUE(poll(engine.get()).empty());
    EXPECT_FALSE(tolvik_audio_engine_is_recording(engine.get()));
}

// Blocks the audio thread rendered before a reset belong to the closed project:
// the new master cache starts empty and only the reset's own update 6 follows.
TEST(UpdateProtocol, AResetAfterPlaybackStartsTheMasterCacheEmpty) {
    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, 48000.0);
    // One second of mono at 0.5 and 48000 Hz.
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "a.wav", 48000,
                                                     {std::vector<float>(48000, 0.5f)}));
    test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 1.0, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    DeviceBlock device(0, 2, 256);
    device.process(engine.get());
    poll(engine.get());
    // One rendered block followed by a poll puts data into the master cache.
    ASSERT_GT(engine->engine.io_state()->master_cache.buffer()->len(), 0u);
    for (int i = 0; i < 4; ++i)
        device.process(engine.get());  // waiting for the next update

    tolvik_audio_engine_reset(engine.get());
    EXPECT_EQ(types_of(poll(engine.get())), (Types{0, 1, 6}));
    // The cache is emptied by the reset itself, not by a later poll.
    EXPECT_EQ(engine->engine.io_state()->master_cache.buffer()->len(), 0u);
    device.process(engine.get());  // stopped: nothing new either
    EXPECT_TRUE(poll(engine.get()).empty());
    EXPECT_EQ(engine->engine.io_state()->master_cache.buffer()->len(), 0u);
}

TEST(UpdateProtocol, PrepareRejectsADegenerateDeviceAndKeepsThePreviousContext) {
    auto engine = test::make_engine();
    // A valid context, 128 frames at 48000 Hz, which the rejected calls must leave in place.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 128, 1, 2, nullptr, 48000.0);
    poll(engine.get());
    ::testing::internal::CaptureStdout();
    // A zero block size and, on the next line, a negative rate are each rejected.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 0, 1, 2, nullptr, 44100.0);
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 1, 2, nullptr, -5.0);
    const std::string log = ::testing::internal::GetCapturedStdout();
    // Failures are logged to stdout; the search only shows the message appeared at least once.
    EXPECT_NE(log.find("failed to create audio I/O context: "), std::string::npos);
    // A rejected prepare queues nothing, unlike the type 6 of a successful one.
    EXPECT_TRUE(poll(engine.get()).empty());
    EXPECT_EQ(tolvik_audio_engine_get_sample_rate(engine.get()), 48000u);
    EXPECT_EQ(tolvik_audio_engine_get_buffer_size(engine.get()), 128u);
    DeviceBlock device(1, 2, 128);
    device.process(engine.get());
    EXPECT_EQ(device.out[1][5], 0.0f);  // rendered
}

TEST(UpdateProtocol, EachUpdateFreesEverythingRetiredBeforeIt) {
    auto engine = test::make_engine();
    for (int i = 0; i < 10; ++i) {
        // Ten buffers of 40000 frames each.
        engine->engine.register_buffer(test::make_buffer(engine->engine.collector(),
                                                         "/b/" + std::to_string(i), 48000,
                                                         {std::vector<float>(40000, 0.1f)}));
    }
    tolvik_audio_engine_reset(engine.get());  // retires 10 buffers and their 30 chunks
    // Retired buffers are held by the collector after the reset, until a poll.
    EXPECT_TRUE(engine->engine.collector().has_retired());
    poll(engine.get());
    // The poll's update frees everything the reset retired.
    EXPECT_FALSE(engine->engine.collector().has_retired());
}

class SequenceQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 32-frame device at 48000 Hz with a 100-frame buffer, enough for any length sent.
        tolvik_audio_engine_prepare_audio_io(engine.get(), 32, 0, 2, nullptr, 48000.0);
        engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "a.wav", 48000,
                                                         {std::vector<float>(100, 0.5f)}));
    }
    // A sequence whose length names it.
    void send(double length) {
        test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, length, 0.0, 0.0}});
    }
    // Read directly from the renderer, which shows what the audio thread has taken rather than
    // what was sent.
    double playing_length() { return engine->engine.renderer()->playback_length(); }

    test::EnginePtr engine = test::make_engine();
};

TEST_F(SequenceQueueTest, AFullQueueKeepsOnlyTheNewestAsPendingAndRetriesIt) {
    // Eight sequences fill the ring; the two sends after them each log the full-ring message.
    for (int i = 1; i <= 8; ++i)
        send(i);
    ::testing::internal::CaptureStdout();
    send(9);
    send(10);  // replaces 9
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[DEBUG] failed to update playback sequence, the ringbuffer was full\n"
              "[DEBUG] failed to update playback sequence, the ringbuffer was full\n");
    EXPECT_TRUE(engine->engine.io_state()->sequences.has_pending());

    DeviceBlock device(0, 2, 32);
    device.process(engine.get());  // the audio thread takes one sequence per sub-block
    // After one block the first sequence, of length 1, is playing.
    EXPECT_EQ(playing_length(), 1.0);
    poll(engine.get());  // the pending one goes out now
    EXPECT_FALSE(engine->engine.io_state()->sequences.has_pending());
    // 9 was never sent: last_sent is 10.
    EXPECT_EQ(engine->engine.io_state()->sequences.last_sent()->length(), 10.0);
    // The ring now holds 2 to 8 plus 10, eight entries taken one per block, so after eight blocks
    // 10 plays.
    for (int i = 0; i < 8; ++i)
        device.process(engine.get());
    EXPECT_EQ(playing_length(), 10.0);
}

TEST_F(SequenceQueueTest, ARestartedDevicePlaysTheNewestSequenceSent) {
    send(3);
    send(4);
    // The device restarts before the audio thread read either sequence.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 64, 0, 2, nullptr, 48000.0);
    // A new prepare starts from the newest sequence sent, even though the audio thread read
    // neither.
    EXPECT_EQ(playing_length(), 4.0);
    // The master cache is sized to the sequence: 4 s × 48000 = 192000 frames.
    EXPECT_EQ(engine->engine.io_state()->master_cache.buffer()->len(), 4u * 48000u);
}

TEST(SequenceWithoutDevice, IsReleased) {
    auto engine = test::make_engine();
    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "a.wav", 48000,
                                                     {std::vector<float>(10, 0.5f)}));
    test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 1.0, 0.0, 0.0}});
    // No device means no renderer; the sequence is dropped and no update is queued.
    EXPECT_EQ(engine->engine.renderer(), nullptr);
    EXPECT_TRUE(poll(engine.get()).empty());
}

// --- plug-in slots ---

struct PluginCall {
    void* handle;
    std::uint64_t channels;
    std::uint64_t frames;
    // True when every sample was zero on entry, before doubling.
    bool silent_input;
};

// The plug-in callback receives only its handle, so calls are logged in a global that SetUp
// clears.
std::vector<PluginCall> g_calls;

// Doubles the samples it is given and logs the call.
void doubling_plugin(void* handle, float* samples, std::uint64_t channels, std::uint64_t frames) {
    bool silent = true;
    for (std::uint64_t i = 0; i < channels * frames; ++i) {
        // `silent` stays true only while every sample seen so far is zero.
        silent = silent && samples[i] == 0.0f;
        samples[i] *= 2.0f;
    }
    g_calls.push_back({handle, channels, frames, silent});
}

class PluginSlotTest : public ::testing::Test {
protected:
    // Each test starts with an empty call log and a two-in, two-out device that calls
    // doubling_plugin.
    void SetUp() override {
        g_calls.clear();
        prepare(2);
    }
    void prepare(std::uint32_t outputs) {
        tolvik_audio_engine_prepare_audio_io(engine.get(), 64, 2, outputs, &doubling_plugin,
                                             48000.0);
    }
    // One 64-frame device block; the plug-ins are called once per 32-frame part of it.
    void block() {
        DeviceBlock device(2, 2, 64);
        device.process(engine.get());
    }
    std::vector<void*> dropped() {
        std::vector<void*> handles;
        // Polling consumes every queued update; only the handles from type-10 updates are kept, in
        // order.
        for (const auto& update : poll(engine.get())) {
            if (update.type == 10)
                handles.push_back(update.handle);
        }
        return handles;
    }
    std::vector<TolvikPluginSlotEntry> layout(
        std::initializer_list<std::pair<std::size_t, void*>> entries) {
        // 68 entries, all empty except the given indices; AnUpdate with fewer entries is ignored
        // (see the 67-entry layout below).
        std::vector<TolvikPluginSlotEntry> result(68, TolvikPluginSlotEntry{nullptr, false});
        for (const auto& [index, handle] : entries)
            result[index].handle = handle;
        return result;
    }
    void send_layout(const std::vector<TolvikPluginSlotEntry>& entries) {
        tolvik_audio_engine_update_plugin_slot_layout(engine.get(), entries.data(), entries.size());
    }
    std::vector<void*> handles_called() {
        // Distinct handles in the order of their first call.
        std::vector<void*> handles;
        for (const PluginCall& call : g_calls) {
            if (std::find(handles.begin(), handles.end(), call.handle) == handles.end())
                handles.push_back(call.handle);
        }
        return handles;
    }

    test::EnginePtr engine = test::make_engine();
    // 400 distinct addresses used only as handles, never dereferenced.
    std::array<int, 400> plugins{};
    void* p(std::size_t i) { return &plugins[i]; }
};

TEST_F(PluginSlotTest, MountingOverAndUnmountingReturnHandles) {
    TolvikAudioEngine* e = engine.get();
    tolvik_audio_engine_mount_plugin_at_slot(e, 0, 0, p(0));
    tolvik_audio_engine_mount_plugin_at_slot(e, -1, 3, p(1));  // master
    tolvik_audio_engine_mount_plugin_at_slot(e, 16, 0, p(2));  // no such strip
    tolvik_audio_engine_mount_plugin_at_slot(e, 0, 4, p(3));   // no such slot
    block();
    // Only the two valid mounts are called, strip 0's before the master's.
    EXPECT_EQ(handles_called(), (std::vector<void*>{p(0), p(1)}));
    EXPECT_EQ(g_calls.front().channels, 2u);
    // One 64-frame block arrives as 32-frame calls.
    EXPECT_EQ(g_calls.front().frames, 32u);
    EXPECT_TRUE(dropped().empty());

    tolvik_audio_engine_mount_plugin_at_slot(e, 0, 0, p(4));
    block();
    // Mounting over a slot returns the replaced handle once a block has applied the mount.
    EXPECT_EQ(dropped(), std::vector<void*>{p(0)});
    tolvik_audio_engine_unmount_plugin_at_slot(e, 0, 0);
    tolvik_audio_engine_unmount_plugin_at_slot(e, 5, 0);  // empty: nothing comes back
    block();
    EXPECT_EQ(dropped(), std::vector<void*>{p(4)});
    tolvik_audio_engine_unmount_all_plugins(e);
    block();
    // Only p(1) remains, since p(4) was already unmounted.
    EXPECT_EQ(dropped(), std::vector<void*>{p(1)});
}

TEST_F(PluginSlotTest, LayoutReleasesOnlyWhatLeftIt) {
    send_layout(layout({{0, p(0)}, {6, p(1)}}));
    block();
    EXPECT_TRUE(dropped().empty());

    send_layout(layout({{0, p(1)}, {6, p(0)}}));  // swap
    block();
    // A handle that moves to another slot is not released.
    EXPECT_TRUE(dropped().empty());

    send_layout(layout({{6, p(0)}, {66, p(2)}}));  // p(1) leaves, p(2) is new
    block();
    // Only a handle absent from the new layout is released; p(2), which is new, is not.
    EXPECT_EQ(dropped(), std::vector<void*>{p(1)});

    send_layout(layout({{66, p(2)}}));  // p(0) leaves
    block();
    EXPECT_EQ(dropped(), std::vector<void*>{p(0)});
    g_calls.clear();
    block();
    EXPECT_EQ(handles_called(), std::vector<void*>{p(2)});

    // Too short a layout is ignored.
    const auto short_layout = layout({});
    // 67 entries is one short, so the layout is ignored; applied, it would have released p(2).
    tolvik_audio_engine_update_plugin_slot_layout(engine.get(), short_layout.data(), 67);
    block();
    EXPECT_TRUE(dropped().empty());
}

TEST_F(PluginSlotTest, BypassedMonoPluginRunsOnSilenceAndLeavesTheAudio) {
    prepare(1);
    // Clears the type 6 from the new prepare.
    poll(engine.get());
    DeviceBlock device(1, 1, 64);
    std::fill(device.in[0].begin(), device.in[0].end(), 0.25f);
    tolvik_audio_engine_mount_plugin_at_slot(engine.get(), -1, 0, p(0));
    device.process(engine.get());
    EXPECT_EQ(device.out[0][10], 0.0f);  // silence doubled is silence; nothing plays

    engine->engine.register_buffer(test::make_buffer(engine->engine.collector(), "a.wav", 48000,
                                                     {std::vector<float>(4800, 0.25f)}));
    test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 0.1, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    device.process(engine.get());
    // The 0.25 buffer comes out at 0.5.
    EXPECT_EQ(device.out[0][40], 0.5f);  // doubled by the master plug-in

    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), -1, 0, true);
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), 17, 0, true);  // ignored
    g_calls.clear();
    device.process(engine.get());
    EXPECT_EQ(device.out[0][40], 0.25f);
    // The bypassed plug-in still runs twice per block, once for each 32-frame part, on silent mono
    // input, while the audio passes unchanged.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].channels, 1u);
    EXPECT_EQ(g_calls[0].frames, 32u);
    EXPECT_TRUE(g_calls[0].silent_input);
}

TEST_F(PluginSlotTest, FullRingsLoseNoHandle) {
    // 256 commands fill the ring; the rest wait on the control side.
    for (std::size_t i = 0; i < 300; ++i)
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 3, 1, p(i));
    // p(299) stays mounted, so the waiting 44 mounts (256 to 299) release 44 handles, the last
    // p(298).
    block();             // applies 256 mounts: 255 handles come back
    // This poll consumes those 255 releases, so they never reach `all`.
    poll(engine.get());  // sends the 44 waiting commands
    std::vector<void*> all;
    block();
    for (void* handle : dropped())
        all.push_back(handle);
    EXPECT_EQ(all.size(), 44u);
    EXPECT_EQ(all.back(), p(298));

    // More releases in one go than the released ring holds: the rest wait on the audio side.
    for (std::size_t i = 0; i < 256; ++i)
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 3, 1, p(i));
    block();
    for (std::size_t i = 300; i < 344; ++i)
        tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 3, 1, p(i % 400));
    // 44 more mounts release 44 more handles, which cannot fit and wait on the audio side.
    block();
    all = dropped();
    EXPECT_EQ(all.size(), 256u);
    // The waiting releases go out once the ring has been drained; p(343) stays mounted, so the
    // last is p(342).
    block();
    const auto rest = dropped();
    EXPECT_EQ(rest.size(), 44u);
    EXPECT_EQ(rest.back(), p(342));
}

TEST_F(PluginSlotTest, DeviceRestartKeepsSlotsGainsAndUnappliedCommands) {
    tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 2, 0, p(0));
    block();
    // Set before the restart; the value read back afterwards shows the gain was kept.
    tolvik_audio_engine_set_output_gain_at_index(engine.get(), 2, 0.5f);
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), 2, 0, true);
    tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 2, 1,
                                             p(1));  // not applied before the restart
    // stop_audio_io and then prepare: the new context inherits the slots, gains and queued
    // commands.
    tolvik_audio_engine_stop_audio_io(engine.get());
    prepare(2);
    EXPECT_FLOAT_EQ(tolvik_audio_engine_get_output_gain_at_index(engine.get(), 2), 0.031622776f);
    g_calls.clear();
    block();
    // p(1), queued before the restart, is applied by the new context.
    EXPECT_EQ(handles_called(), (std::vector<void*>{p(0), p(1)}));
    EXPECT_TRUE(g_calls.front().silent_input);  // still bypassed
    // The restart releases no handles.
    EXPECT_TRUE(dropped().empty());
}

TEST(PluginSlotsWithoutDevice, DoNothing) {
    auto engine = test::make_engine();
    int handle = 0;
    tolvik_audio_engine_mount_plugin_at_slot(engine.get(), 0, 0, &handle);
    tolvik_audio_engine_unmount_plugin_at_slot(engine.get(), 0, 0);
    tolvik_audio_engine_unmount_all_plugins(engine.get());
    tolvik_audio_engine_bypass_plugin_at_slot(engine.get(), 0, 0, true);
    std::vector<TolvikPluginSlotEntry> entries(68, TolvikPluginSlotEntry{&handle, false});
    // With no device, each of these calls does nothing and queues nothing.
    tolvik_audio_engine_update_plugin_slot_layout(engine.get(), entries.data(), entries.size());
    tolvik_audio_engine_prepare_audio_io(engine.get(), 64, 0, 2, nullptr, 48000.0);
    DeviceBlock device(0, 2, 64);
    device.process(engine.get());
    EXPECT_EQ(types_of(poll(engine.get())), Types{6});
    // A later prepare starts with empty slots: the mount made before it was not kept.
    EXPECT_EQ(engine->engine.renderer()->find_plugin_slot(true, 0, 0)->plugin_handle(), nullptr);
}

}  // namespace
}  // namespace tolvik
