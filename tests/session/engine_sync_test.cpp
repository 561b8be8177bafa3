// SPDX-License-Identifier: GPL-3.0-or-later
// The engine plays what the model holds: clips, gains, mute and solo, effects.
#include "engine_sync.h"

#include <cmath>

#include "session_fixture.h"

namespace morvane::session::test {
namespace {

// Two tracks, each with a clip at 0.5 from 0 to 1 s.
class EngineSyncTest : public SessionTest {
protected:
    EngineSyncTest() {
        const std::string wav = LoadLevelWav("level.wav", 44100, 0.5);
        for (std::uint64_t i = 0; i < 2; ++i) {
            dovren_controller_add_track(controller.get(), i);
            dovren_controller_add_clip(controller.get(), Track(i), wav.c_str(), 1.0, 0.0, 1.0, 0.0,
                                       1.0);
        }
    }
    EngineSync sync{*controller, *engine, effects};
};

TEST_F(EngineSyncTest, TheClipsPlayOnceSentAndAfterAnEdit) {
    EXPECT_NEAR(PlayAt(0.5), 0.0f, 1e-6f);  // nothing sent yet
    EXPECT_DOUBLE_EQ(sync.SendPlaybackSequence(), 1.0);
    sync.SendTrackChannels();
    EXPECT_NEAR(PlayAt(0.5), 1.0f, 1e-3f);

    double end = 0.0;
    EXPECT_FALSE(sync.SendPlaybackSequenceIfChanged(end));  // nothing changed since
    const std::uint64_t second =
        dovren_controller_get_clip_id_at_index(controller.get(), Track(1), 0);
    dovren_controller_delete_clip(controller.get(), second);
    EXPECT_TRUE(sync.SendPlaybackSequenceIfChanged(end));
    EXPECT_DOUBLE_EQ(end, 1.0);
    EXPECT_NEAR(PlayAt(0.5), 0.5f, 1e-3f);
}

// Each track as the engine plays it under mute and solo.
TEST_F(EngineSyncTest, GainsFollowMuteAndSolo) {
    struct Case {
        const char* what;
        void (*set)(DovrenController*, std::uint64_t first, std::uint64_t second);
        float heard;
    };
    const Case cases[] = {
        {"both at full gain", [](DovrenController*, std::uint64_t, std::uint64_t) {}, 1.0f},
        {"the first muted",
         [](DovrenController* c, std::uint64_t first, std::uint64_t) {
             dovren_track_toggle_mute(c, first);
         },
         0.5f},
        {"the second soloed",
         [](DovrenController* c, std::uint64_t, std::uint64_t second) {
             dovren_track_toggle_solo(c, second);
         },
         0.5f},
        {"both soloed, the first muted",
         [](DovrenController* c, std::uint64_t first, std::uint64_t second) {
             dovren_track_toggle_solo(c, first);
             dovren_track_toggle_solo(c, second);
             dovren_track_toggle_mute(c, first);
         },
         0.5f},
    };
    sync.SendPlaybackSequence();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t first = Track(0);
        const std::uint64_t second = Track(1);
        c.set(controller.get(), first, second);
        sync.SendTrackChannels();
        EXPECT_NEAR(PlayAt(0.5), c.heard, 1e-3f);
        // Back to the start for the next case.
        for (const std::uint64_t track : {first, second}) {
            if (dovren_track_is_mute(controller.get(), track))
                dovren_track_toggle_mute(controller.get(), track);
            if (dovren_track_is_solo(controller.get(), track))
                dovren_track_toggle_solo(controller.get(), track);
        }
    }
}

// The effects the host has loaded fill their slots, the master's last; a
// bypassed one is skipped and a slot whose effect is not loaded stays empty.
TEST_F(EngineSyncTest, EffectsFillTheirSlots) {
    ScaleEffect half{0.5f};
    ScaleEffect quarter{0.25f};
    std::uint64_t on_track = 0;
    std::uint64_t on_master = 0;
    std::uint64_t replaced = 0;
    dovren_controller_mount_plugin(controller.get(), static_cast<std::int64_t>(Track(0)), 0,
                                   "test.half", "Half", nullptr, 0, &on_track, &replaced);
    dovren_controller_mount_plugin(controller.get(), -1, 1, "test.quarter", "Quarter", nullptr, 0,
                                   &on_master, &replaced);
    sync.SendPlaybackSequence();

    sync.SendTrackChannels();
    EXPECT_NEAR(PlayAt(0.5), 1.0f, 1e-3f);  // mounted in the model, not loaded by the host
    effects.effects = {{on_track, &half}, {on_master, &quarter}};
    sync.SendTrackChannels();
    EXPECT_NEAR(PlayAt(0.5), (0.25f + 0.5f) * 0.25f, 1e-3f);
    dovren_controller_set_is_plugin_bypassed(controller.get(), on_master, true);
    sync.SendTrackChannels();
    EXPECT_NEAR(PlayAt(0.5), 0.75f, 1e-3f);
}

}  // namespace
}  // namespace morvane::session::test
