// SPDX-License-Identifier: GPL-3.0-or-later
// Shorten Pauses: the mix of a two-voice show measured on its own thread, the
// long pauses cut out of both tracks at once in one undo step, chapters moved
// with the audio after them.
#include "pause_shortener.h"

#include <numbers>
#include <random>
#include <sstream>

#include "engine_sync.h"
#include "session_fixture.h"

namespace morvane::session::test {
namespace {

// The quiet runs a plan found, as "from-to" in milliseconds.
std::vector<std::string> Runs(const std::vector<TimeSpan>& spans) {
    std::vector<std::string> out;
    for (const TimeSpan& span : spans)
        out.push_back(std::to_string(std::lround(span.from * 1000)) + "-" +
                      std::to_string(std::lround(span.to * 1000)));
    return out;
}

TEST(PausePlan, RunsLongerThanTheMinimumLoseAllButTheTarget) {
    // 10 ms windows: loud (1), quiet (0); a quiet run of exactly the minimum is
    // not longer than it.
    const auto power = [](std::initializer_list<std::pair<int, double>> runs) {
        std::vector<double> out;
        for (const auto& [windows, value] : runs)
            out.insert(out.end(), static_cast<std::size_t>(windows), value);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<double> power;
        PauseSettings settings;
        std::vector<std::string> pauses;
        std::vector<std::string> cuts;
        double removed;
        bool ends_count = false;
    };
    const double at_threshold = std::pow(10.0, -5.0);  // -50 dBFS
    const Case cases[] = {
        {"long and short",
         power({{10, 1}, {150, 0}, {10, 1}, {40, 0}, {10, 1}}),
         {},
         {"100-1600"},
         {"350-1350"},
         1.0},
        {"exactly the minimum", power({{10, 1}, {100, 0}, {10, 1}}), {}, {}, {}, 0.0},
        {"the threshold itself is not quiet",
         power({{10, 1}, {150, at_threshold}, {10, 1}}),
         {},
         {},
         {},
         0.0},
        {"quiet to the end of a region, all of it cut",
         power({{10, 1}, {50, 0}}),
         {-50, 0.3, 0},
         {"100-600"},
         {"100-600"},
         0.5,
         true},
        {"the silence before and after a show is no pause",
         power({{50, 0}, {10, 1}, {50, 0}}),
         {-50, 0.3, 0},
         {},
         {},
         0.0},
        {"a higher threshold hears the murmur as quiet",
         power({{10, 1}, {150, 1e-4}, {10, 1}}),
         {-30, 1.0, 0.5},
         {"100-1600"},
         {"350-1350"},
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PausePlan plan = PlanPauses(c.power, 0.0, c.settings, c.ends_count);
        EXPECT_EQ(Runs(plan.pauses), c.pauses);
        EXPECT_EQ(Runs(plan.cuts), c.cuts);
        EXPECT_NEAR(plan.removed_seconds, c.removed, 1e-9);
    }
    // Settings outside their ranges come back into them.
    const PauseSettings clamped = Clamped({-90.0, 20.0, 30.0});
    EXPECT_EQ(clamped.threshold_db, -70.0);
    EXPECT_EQ(clamped.min_seconds, 10.0);
    EXPECT_EQ(clamped.target_seconds, 10.0);
    EXPECT_EQ(Clamped({std::nan(""), 0.1, 0.5}).target_seconds, 0.3);
}

// Speech: noise in syllables around -20 dBFS; between words a floor at about
// -75 dBFS, as a quiet room gives.
void Speak(std::vector<std::int16_t>& samples, double from, double to, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (auto i = static_cast<std::size_t>(from * 44100); i < static_cast<std::size_t>(to * 44100);
         ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const double syllables = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 4.0 * t);
        samples[i] =
            static_cast<std::int16_t>(std::clamp(noise(random) * syllables, -1.0, 1.0) * 32767.0);
    }
}

std::vector<std::int16_t> Floor(double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 44100));
    for (auto& sample : samples)
        sample = static_cast<std::int16_t>(noise(random));
    return samples;
}

class PauseShortenerTest : public SessionTest {
protected:
    // A two-voice show of 12 s: the host speaks 0-2 and 5.5-7, the guest 2.4-4
    // and 10-12. The mix pauses for 0.4 s (2-2.4), 1.5 s (4-5.5) and 3 s (7-10).
    // Each voice is one clip on its own track; chapters at 1, 5.5 and 10 s.
    // With `hum`, the guest's microphone also picks up mains hum (50 Hz, −20 dBFS)
    // from 6.5 to 10.5 s: as recorded, the mix has no pause there.
    void MakeShow(bool hum = false) {
        std::vector<std::int16_t> host = Floor(12.0, 1);
        Speak(host, 0.0, 2.0, 2);
        Speak(host, 5.5, 7.0, 3);
        std::vector<std::int16_t> guest = Floor(12.0, 4);
        Speak(guest, 2.4, 4.0, 5);
        Speak(guest, 10.0, 12.0, 6);
        if (hum) {
            for (auto i = static_cast<std::size_t>(6.5 * 44100); i < 10.5 * 44100; ++i)
                guest[i] = static_cast<std::int16_t>(std::clamp(
                    guest[i] + 3277.0 * std::sin(2.0 * std::numbers::pi * 50.0 * i / 44100.0),
                    -32767.0, 32767.0));
        }
        for (int t = 0; t < 2; ++t) {
            const std::string path =
                WriteWav(t == 0 ? "host.wav" : "guest.wav", t == 0 ? host : guest);
            LoadFile(path);
            if (dovren_controller_get_number_of_tracks(controller.get()) <=
                static_cast<std::uint64_t>(t))
                dovren_controller_add_track(controller.get(), static_cast<std::uint64_t>(t));
            dovren_controller_add_clip(controller.get(), Track(static_cast<std::uint64_t>(t)),
                                       path.c_str(), 12.0, 0.0, 12.0, 0.0, 12.0);
        }
        for (const double at : {1.0, 5.5, 10.0})
            dovren_controller_add_chapter(controller.get(), at);
    }

    // Polls as the main thread would until the measuring is done.
    void AwaitMeasured() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (shortener.Poll())
                return;
            const double progress = shortener.Progress();
            EXPECT_TRUE(progress >= 0.0 && progress <= 1.0) << progress;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the measuring did not end";
    }

    std::optional<PausePlan> MeasureAndPlan(const PauseSettings& settings, double from = 0,
                                            double to = -1) {
        // The engine plays what the model holds, as the window's tick keeps it.
        EngineSync sync(*controller, *engine, effects);
        sync.SendTrackChannels();
        sync.SendPlaybackSequence();
        PlayAt(0.0, 1);  // the slot layout reaches the audio side
        EXPECT_EQ(shortener.Measure(from, to), std::nullopt);
        AwaitMeasured();
        return shortener.Plan(settings);
    }

    // Every clip of every track and every chapter, in milliseconds.
    std::string Layout() {
        std::ostringstream out;
        for (std::uint64_t t = 0; t < dovren_controller_get_number_of_tracks(controller.get());
             ++t) {
            out << "track:";
            for (std::uint64_t c = 0;
                 c < dovren_controller_get_number_of_clips(controller.get(), Track(t)); ++c) {
                const DovrenClipState clip = dovren_clip_get_state(
                    controller.get(),
                    dovren_controller_get_clip_id_at_index(controller.get(), Track(t), c));
                out << " " << std::lround(clip.track_region.from * 1000) << "-"
                    << std::lround(clip.track_region.to * 1000) << "@"
                    << std::lround(clip.source_region.from * 1000);
            }
            out << "\n";
        }
        out << "chapters:";
        for (std::uint64_t i = 0; i < dovren_controller_get_number_of_chapters(controller.get());
             ++i) {
            out << " "
                << std::lround(1000 *
                               dovren_chapter_from_sec(
                                   controller.get(),
                                   dovren_controller_get_chapter_id_at_index(controller.get(), i)));
        }
        return out.str();
    }

    PauseShortener shortener{*controller, *engine, effects};
};

TEST_F(PauseShortenerTest, TheLongPausesOfBothVoicesAreCutInOneStep) {
    MakeShow();
    const std::optional<PausePlan> plan = MeasureAndPlan({});
    ASSERT_TRUE(plan);
    EXPECT_EQ(Runs(plan->pauses), (std::vector<std::string>{"4000-5500", "7000-10000"}));
    EXPECT_NEAR(plan->removed_seconds, 3.5, 1e-9);

    const std::string before = Layout();
    const PauseShortener::Applied applied = shortener.Apply({});
    ASSERT_TRUE(applied.plan) << applied.refused;
    const std::string after = Layout();
    EXPECT_EQ(after,
              "track: 0-4250@0 4250-6250@5250 6250-8500@9750\n"
              "track: 0-4250@0 4250-6250@5250 6250-8500@9750\n"
              "chapters: 1000 4500 6500");
    // Measured again: the short pause is as it was, the long ones are 0.5 s.
    const std::optional<PausePlan> again = MeasureAndPlan({-50, 0.3, 0.3});
    ASSERT_TRUE(again);
    EXPECT_EQ(Runs(again->pauses),
              (std::vector<std::string>{"2000-2400", "4000-4500", "6000-6500"}));

    dovren_controller_undo(controller.get());
    EXPECT_EQ(Layout(), before);
    dovren_controller_redo(controller.get());
    EXPECT_EQ(Layout(), after);
}

// What the listener hears is measured: the guest's hum filter makes a pause
// that the raw recording does not have.
TEST_F(PauseShortenerTest, APauseThatOnlyTheHumFilterMakesQuietIsFound) {
    MakeShow(true);
    const std::optional<PausePlan> raw = MeasureAndPlan({});
    ASSERT_TRUE(raw);
    EXPECT_EQ(Runs(raw->pauses), (std::vector<std::string>{"4000-5500"}));

    ScaleEffect filter{1.0f, true};
    std::uint64_t slot = 0;
    std::uint64_t replaced = 0;
    dovren_controller_mount_plugin(controller.get(), static_cast<std::int64_t>(Track(1)), 0,
                                   "Test:Hum", "Hum Removal", nullptr, 0, &slot, &replaced);
    effects.effects[slot] = &filter;
    const std::optional<PausePlan> filtered = MeasureAndPlan({});
    ASSERT_TRUE(filtered);
    EXPECT_EQ(Runs(filtered->pauses), (std::vector<std::string>{"4000-5500", "7000-10000"}));
    // Measured from copies: the live filter never ran off the audio thread.
    EXPECT_TRUE(shortener.Ready());

    // The track's gain counts as well: the host 48 dB down is under the threshold,
    // and its 1.5 s of speech no longer ends the pause at 5.5 s; the guest's hum,
    // unfiltered again, does at 6.5 s.
    dovren_controller_unmount_plugin(controller.get(), static_cast<std::int64_t>(Track(1)), 0,
                                     &replaced);
    effects.effects.clear();
    dovren_track_set_output_gain(controller.get(), Track(0), 0.2);
    const std::optional<PausePlan> quiet_host = MeasureAndPlan({});
    ASSERT_TRUE(quiet_host);
    EXPECT_EQ(Runs(quiet_host->pauses), (std::vector<std::string>{"4000-6500"}));
}

TEST_F(PauseShortenerTest, ARegionLimitsItAndAChangeAsksForAnotherMeasure) {
    MakeShow();
    ASSERT_TRUE(MeasureAndPlan({}, 3.0, 6.0));
    ASSERT_TRUE(shortener.Apply({}).plan);
    EXPECT_EQ(Layout(),
              "track: 0-4250@0 4250-11000@5250\n"
              "track: 0-4250@0 4250-11000@5250\n"
              "chapters: 1000 4500 9000");

    ASSERT_TRUE(MeasureAndPlan({}));
    dovren_controller_add_chapter(controller.get(), 0.5);  // the mix is as it was
    EXPECT_TRUE(shortener.Ready());
    dovren_controller_update_clip_gain_db(
        controller.get(), dovren_controller_get_clip_id_at_index(controller.get(), Track(1), 0),
        -3.0);
    EXPECT_FALSE(shortener.Ready());
    EXPECT_FALSE(shortener.Plan({}));
    const PauseShortener::Applied refused = shortener.Apply({});
    EXPECT_FALSE(refused.plan);
    EXPECT_EQ(refused.refused, "the project changed since it was measured");

    // A muted voice is not heard: without the guest, 2-5.5 is one long pause.
    dovren_track_toggle_mute(controller.get(), Track(1));
    const std::optional<PausePlan> host_only = MeasureAndPlan({});
    ASSERT_TRUE(host_only);
    EXPECT_EQ(Runs(host_only->pauses).front(), "2000-4500");

    EXPECT_EQ(shortener.Measure(20.0, 30.0), std::nullopt);
    shortener.Cancel();
    EXPECT_FALSE(shortener.Measuring());
    EXPECT_FALSE(shortener.Plan({}));
}

}  // namespace
}  // namespace morvane::session::test
