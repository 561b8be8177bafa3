// SPDX-License-Identifier: GPL-3.0-or-later
// Level Clips: each clip's source measured on the leveller's thread, then every
// gain set in one undo step; checked against another program's meter on the
// exported mix.
#include "clip_leveller.h"

#include <cstdlib>
#include <map>
#include <numbers>

#include "engine_sync.h"
#include "exporter.h"
#include "session_fixture.h"

namespace morvane::session::test {
namespace {

// What a command printed (standard error too); fails the test when it failed.
std::string RunTool(const std::string& command) {
    // Standard error is folded into the pipe, so a failing tool's message reaches the test log
    // with its output.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char chunk[4096];
    std::size_t n = 0;
    // fread returns 0 once the output ends, which stops the loop. Chunks of up to 4096 bytes are
    // appended in order.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    // pclose gives the command's exit status. Any non-zero status fails the test and prints the
    // command with everything it wrote.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

// The integrated loudness ffmpeg's own meter finds in `seconds` of `path` from
// `from` on.
double FfmpegLoudness(const std::string& path, double from, double seconds) {
    // Seeking with -ss before -i and limiting with -t has the ebur128 filter meter only that
    // stretch. The null muxer throws the audio away.
    const std::string out =
        RunTool("ffmpeg -nostats -hide_banner -ss " + std::to_string(from) + " -t " +
                std::to_string(seconds) + " -i '" + path + "' -filter_complex ebur128 -f null -");
    // The filter graph may be set up twice, each time with a summary: the last counts.
    const std::size_t summary = out.rfind("Summary:");
    // The search for "I:" starts at the last summary, or at the start when no summary was printed,
    // so the figure read is that summary's integrated loudness.
    const std::size_t at = out.find("I:", summary == std::string::npos ? 0 : summary);
    EXPECT_NE(at, std::string::npos) << out;
    // strtod reads the number just after "I:" and skips the spaces before it. A missing label
    // gives NaN, which fails any EXPECT_NEAR made on it.
    return at == std::string::npos ? std::nan("") : std::strtod(out.c_str() + at + 2, nullptr);
}

// An OfflineEffects whose MakeCopies always returns an empty set of copies, for exports of
// projects that mount no effects.
class NoCopies : public OfflineEffects {
public:
    EffectCopies MakeCopies(int, int, int) override { return {}; }
};

class ClipLevellerTest : public SessionTest {
protected:
    // Joins a file name to the fixture's folder.
    std::string Path(const std::string& name) const {
        return (std::filesystem::path(folder) / name).string();
    }

    // A mono 16-bit WAV of the samples, loaded into the engine.
    std::string LoadSamples(const std::string& name, const std::vector<float>& samples) {
        std::vector<std::int16_t> narrow(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            narrow[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
        const std::string path = WriteWav(name, narrow);
        LoadFile(path);
        return path;
    }

    // Speech-like noise made by sox, its peaks at `peak_dbfs`, loaded into the engine.
    std::string LoadNoise(const std::string& name, double seconds, int peak_dbfs) {
        const std::string path = Path(name);
        // sox -n synthesises from no input, and -R makes the noise repeatable. The pink noise is
        // band-limited to 100–4000 Hz, then gain -n normalises it so its peak sits at peak_dbfs.
        RunTool("sox -R -n -r 44100 -c 1 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                " pinknoise highpass 100 lowpass 4000 gain -n " + std::to_string(peak_dbfs));
        LoadFile(path);
        return path;
    }

    // A clip of the whole file at `start` on the first track; answers its id.
    std::uint64_t Place(const std::string& path, double seconds, double start) {
        // Only the first clip has to create the track. Later clips go onto track 0 as well.
        if (dovren_controller_get_number_of_tracks(controller.get()) == 0)
            dovren_controller_add_track(controller.get(), 0);
        // The whole source range, 0 to seconds, is placed from start to start + seconds.
        dovren_controller_add_clip(controller.get(), Track(0), path.c_str(), seconds, 0.0, seconds,
                                   start, start + seconds);
        const std::uint64_t clips =
            dovren_controller_get_number_of_clips(controller.get(), Track(0));
        // add_clip gives no id back, so the new clip is found by its start on track 0. If two
        // clips share that start, the first found is returned.
        for (std::uint64_t i = 0; i < clips; ++i) {
            const std::uint64_t id =
                dovren_controller_get_clip_id_at_index(controller.get(), Track(0), i);
            if (dovren_clip_get_track_region(controller.get(), id).from == start)
                return id;
        }
        ADD_FAILURE() << "no clip at " << start;
        return 0;
    }

    // The clip's gain in dB. The undo checks below expect 0.0 for a clip whose gain was never set.
    double Gain(std::uint64_t clip) { return dovren_clip_get_gain_db(controller.get(), clip); }

    // Polls as the main thread would until the levelling ends.
    LevelResult AwaitResult() {
        // There is a 30 s wall-clock limit. On timeout a LevelFailed comes back, so the caller's
        // holds_alternative check fails instead of the test hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            // Poll yields a value only once the work has ended. Until then Progress must stay
            // within 0..1 on every poll.
            if (std::optional<LevelResult> result = leveller.Poll())
                return *result;
            const double progress = leveller.Progress();
            EXPECT_TRUE(progress >= 0.0 && progress <= 1.0) << progress;
            // A 2 ms sleep between polls keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the levelling did not end";
        return LevelFailed{"timed out"};
    }

    // Exports the project as a mono WAV through the session's exporter.
    std::string Export(const std::string& name) {
        // The model's playback sequence is sent to the engine first, so the export plays the clips
        // as they stand after levelling.
        EngineSync(*controller, *engine, effects).SendPlaybackSequence();
        NoCopies copies;
        Exporter exporter(*controller, *engine, copies);
        ExportChoices choices;
        choices.path = Path(name);
        choices.is_mp3 = false;
        // Start returns nullopt when the export begins and a refusal message otherwise.
        EXPECT_EQ(exporter.Start(choices), std::nullopt);
        std::optional<ExportResult> finished;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Engine updates are pulled on this thread and passed to Handle, which sets finished once
        // the export ends. The loop stops then, or after 30 s.
        while (!finished && std::chrono::steady_clock::now() < until) {
            TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine.get());
            for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
                TolvikAudioEngineUpdate* update =
                    tolvik_audio_engine_update_copy_at_index(updates, i);
                // Each copied update is released after Handle sees it, and the whole batch is
                // released after the loop.
                exporter.Handle(*update, finished);
                tolvik_audio_engine_update_release(update);
            }
            tolvik_audio_engine_updates_release(updates);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Only a Written outcome passes. Cancelled, Failed or no result at all fails the test.
        EXPECT_TRUE(finished && finished->outcome == ExportResult::Outcome::Written);
        return choices.path;
    }

    // Base-class members are built before this member, so the fixture's controller and engine
    // already exist when it takes them.
    ClipLeveller leveller{*controller, *engine};
};

// Cases for GainToLevel with ClipLoudness given as {has loudness, LUFS, linear peak}. The gain is
// the target minus the LUFS, held down so the peak stays at -1 dBFS. Below the gate there is no
// gain at all, and gains are clamped to -60..+24 dB.
TEST(LevelGainRule, TargetPeakCeilingSilenceAndRange) {
    struct Case {
        const char* name;
        ClipLoudness measured;
        double target;
        std::optional<double> gain;
        bool held_back;
    };
    const double half = 0.5;  // -6.02 dBFS
    // 20·log10(0.5) ≈ -6.02, so half_room ≈ -1 + 6.02 = 5.02 dB. That is the most gain that keeps
    // a 0.5 peak at the -1 dBFS ceiling.
    const double half_room = -1.0 - 20.0 * std::log10(half);
    // Worked cases: "held back" wants -19 - (-30) = 11 dB but gets 5.02 dB. The exact-ceiling peak
    // of -6 dBFS allows 5 dB, which is exactly what -19 - (-24) wants. "Up" wants 44 dB and gets
    // 24. "Down" wants -73 dB and gets -60.
    const Case cases[] = {
        {"raised", {true, -30.0, 0.05}, -19.0, 11.0, false},
        {"lowered", {true, -12.0, 0.9}, -16.0, -4.0, false},
        {"held back by its peak", {true, -30.0, half}, -19.0, half_room, true},
        {"peak exactly at the ceiling",
         {true, -24.0, std::pow(10.0, -6.0 / 20.0)},
         -19.0,
         5.0,
         false},
        {"no loudness", {false, -70.0, 0.0}, -19.0, std::nullopt, false},
        {"below the gate", {true, -75.0, 0.001}, -19.0, std::nullopt, false},
        {"beyond the range up", {true, -60.0, 0.0001}, -16.0, 24.0, false},
        {"beyond the range down", {true, 50.0, 0.5}, -23.0, -60.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelGain level = GainToLevel(c.measured, c.target);
        // Whether there is a gain at all is checked first, so the dereferences below only run when
        // both sides hold a value.
        ASSERT_EQ(level.gain_db.has_value(), c.gain.has_value());
        if (c.gain) {
            EXPECT_NEAR(*level.gain_db, *c.gain, 1e-9);
        }
        EXPECT_EQ(level.held_back, c.held_back);
        if (c.gain && c.held_back) {
            // held_back_db is the shortfall: the wanted gain (target + 30, since the clip measured
            // -30 LUFS) minus the gain given, about 5.98 dB here.
            EXPECT_NEAR(level.held_back_db, c.target + 30.0 - half_room, 1e-9);
        }
    }
}

// Alone, a take counts as too quiet somewhere between -44.9 and -45.1 LUFS. Beside others, it is
// left alone when it lies between 19 and 21 LU under their median. At -75 it is Silent, whatever
// the others do.
TEST(LevelGainRule, FarQuieterThanSpeechIsLeftAlone) {
    struct Case {
        double lufs;
        std::optional<double> median_of_others;
        LeftAlone expected;
    };
    const Case cases[] = {
        {-20.0, std::nullopt, LeftAlone::No},
        {-44.9, std::nullopt, LeftAlone::No},
        {-45.1, std::nullopt, LeftAlone::TooQuiet},
        {-39.0, -20.0, LeftAlone::No},  // 19 LU under the others
        {-41.0, -20.0, LeftAlone::QuieterThanOthers},
        {-75.0, -20.0, LeftAlone::Silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lufs);
        EXPECT_EQ(WhyLeftAlone({true, c.lufs, 0.5}, c.median_of_others), c.expected);
    }
    // A measure with no loudness is Silent, whatever its LUFS field holds.
    EXPECT_EQ(WhyLeftAlone({false, -70.0, 0.0}, std::nullopt), LeftAlone::Silent);
    EXPECT_EQ(Median({}), std::nullopt);
    // With three values the median is the middle one after sorting. With two it is the mean of the
    // pair: (-30 + -10) / 2 = -20. An empty list gives nullopt.
    EXPECT_EQ(Median({-30.0, -10.0, -20.0}), -20.0);
    EXPECT_EQ(Median({-30.0, -10.0}), -20.0);
}

TEST_F(ClipLevellerTest, TwoClipsReachTheTargetInOneUndoStep) {
    const std::string quiet = LoadNoise("quiet.wav", 8.0, -16);
    const std::string loud = LoadNoise("loud.wav", 8.0, -6);
    const std::uint64_t a = Place(quiet, 8.0, 0.0);
    const std::uint64_t b = Place(loud, 8.0, 9.0);
    // The loud clip's own gain is replaced, not added to.
    dovren_controller_update_clip_gain_db(controller.get(), b, 5.0);
    // The change count is read before levelling, so the later comparison proves the new gains
    // entered the history.
    const std::uint64_t changes = dovren_controller_get_change_count(controller.get());

    // With nothing selected, ClipsToLevel gives every clip, as the last test shows.
    ASSERT_EQ(leveller.Start(ClipsToLevel(*controller), -19.0), std::nullopt);
    EXPECT_TRUE(leveller.Running());
    // A second Start while one is running is refused with a message, and the first run goes on to
    // its result.
    EXPECT_EQ(leveller.Start({a}), "clips are being levelled");
    const LevelResult result = AwaitResult();
    ASSERT_TRUE(std::holds_alternative<Levelled>(result));
    const Levelled& levelled = std::get<Levelled>(result);
    EXPECT_EQ(levelled.changed, 2u);
    EXPECT_EQ(levelled.held_back, 0u);
    EXPECT_EQ(levelled.silent, 0u);
    EXPECT_FALSE(leveller.Running());
    // Progress reads -1 once nothing is running.
    EXPECT_EQ(leveller.Progress(), -1.0);
    EXPECT_GT(Gain(a), 5.0);  // about +11
    EXPECT_LT(Gain(b), 5.0);  // about +1, not +6
    EXPECT_GT(dovren_controller_get_change_count(controller.get()), changes);

    const std::string mix = Export("levelled.wav");
    // ffmpeg meters each 8 s stretch of the exported mix, which holds clip a from 0 s and clip b
    // from 9 s. Each must land within 0.5 LU of the target.
    EXPECT_NEAR(FfmpegLoudness(mix, 0.0, 8.0), -19.0, 0.5);
    EXPECT_NEAR(FfmpegLoudness(mix, 9.0, 8.0), -19.0, 0.5);

    // One step takes both back.
    const double levelled_a = Gain(a);
    const double levelled_b = Gain(b);
    // A single undo restores both gains together: 0 dB for a and the hand-set 5 dB for b.
    dovren_controller_undo(controller.get());
    EXPECT_EQ(Gain(a), 0.0);
    EXPECT_EQ(Gain(b), 5.0);
    dovren_controller_redo(controller.get());
    // Redo brings back the levelled values exactly, not values close to them.
    EXPECT_EQ(Gain(a), levelled_a);
    EXPECT_EQ(Gain(b), levelled_b);
}

TEST_F(ClipLevellerTest, PeaksHoldAClipBackAndSilenceIsLeftAlone) {
    // A quiet tone (about -43 LUFS) with a click every second at 0.9 of full scale:
    // -19 LUFS would push the clicks far past the ceiling.
    std::vector<float> clicks(5 * 44100);
    // A 1000 Hz sine at 0.01 amplitude. i % 44100 == 22050 places a 0.9 click at 0.5, 1.5 … 4.5 s,
    // five clicks in all.
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        clicks[i] = static_cast<float>(
            0.01 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 44100.0));
        if (i % 44100 == 22050)
            clicks[i] = 0.9f;
    }
    const std::uint64_t clicky = Place(LoadSamples("clicks.wav", clicks), 5.0, 0.0);
    const std::uint64_t silent =
        Place(LoadSamples("silence.wav", std::vector<float>(5 * 44100)), 5.0, 6.0);
    // The silent clip's 3 dB must survive, because a silent clip is left alone rather than set.
    dovren_controller_update_clip_gain_db(controller.get(), silent, 3.0);

    ASSERT_EQ(leveller.Start({clicky, silent}), std::nullopt);
    const LevelResult result = AwaitResult();
    ASSERT_TRUE(std::holds_alternative<Levelled>(result));
    const Levelled& levelled = std::get<Levelled>(result);
    // The clicky clip is counted both as changed and as held back. The silent clip is counted as
    // silent.
    EXPECT_EQ(levelled.changed, 1u);
    EXPECT_EQ(levelled.held_back, 1u);
    EXPECT_EQ(levelled.silent, 1u);
    // The click lands just under the ceiling (the WAV holds it to 16 bits).
    const double click = std::lround(0.9 * 32767.0) / 32768.0;
    EXPECT_NEAR(Gain(clicky), -1.0 - 20.0 * std::log10(click), 0.01);
    EXPECT_EQ(Gain(silent), 3.0);
}

// After Shorten Pauses a take is many clips, some holding only the hum and hiss
// under the other speaker: they are levelled as the one take they are, and a
// take far quieter than speech is left alone.
TEST_F(ClipLevellerTest, ThePiecesOfATakeShareOneGainAndNoiseIsLeftAlone) {
    // The fixed seed makes every run write the same samples.
    std::uint32_t seed = 7;
    const auto noise = [&seed](double amplitude) {
        // A linear congruential step that wraps around on uint32.
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps the top 24 bits (0..16777215). Dividing by 8388608 gives 0 to just under
        // 2, and subtracting 1 gives -1 to just under 1, which is then scaled by amplitude.
        return static_cast<float>(amplitude * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0));
    };
    const auto tone = [](std::size_t i, double amplitude) {
        return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                       static_cast<double>(i) / 44100.0));
    };
    // The guest: talk, hum under the host, talk, hum; 3 s each.
    std::vector<float> guest(12 * 44100);
    for (std::size_t i = 0; i < guest.size(); ++i) {
        // i / (3 × 44100) counts 3 s blocks. The even blocks (0–3 s and 6–9 s) are noise at 0.3,
        // and the odd blocks are the 0.001 tone.
        const bool talking = (i / (3 * 44100)) % 2 == 0;
        guest[i] = talking ? noise(0.3) : tone(i, 0.001);
    }
    // host is speech-like noise at the guest's level, room holds only the faint tone, and distant
    // is noise at 0.012, 25 times quieter than the host.
    std::vector<float> host(6 * 44100), room(6 * 44100), distant(6 * 44100);
    for (std::size_t i = 0; i < host.size(); ++i) {
        host[i] = noise(0.3);
        room[i] = tone(i, 0.001);
        distant[i] = noise(0.012);
    }
    const std::string guest_file = LoadSamples("guest.wav", guest);
    std::vector<std::uint64_t> pieces;
    // Piece k takes source seconds 3k..3k+3 and is placed from 3.6k s. For example, k = 2 plays
    // source 6–9 s at 7.2–10.2 s.
    for (int k = 0; k < 4; ++k) {
        const double from = 3.0 * k;
        if (dovren_controller_get_number_of_tracks(controller.get()) == 0)
            dovren_controller_add_track(controller.get(), 0);
        // Pieces of the take, 0.5 s apart as a cut would leave them.
        dovren_controller_add_clip(controller.get(), Track(0), guest_file.c_str(), 12.0, from,
                                   from + 3.0, from * 1.2, from * 1.2 + 3.0);
    }
    // The ids are collected only after all four pieces exist, by index on track 0.
    for (std::uint64_t i = 0; i < dovren_controller_get_number_of_clips(controller.get(), Track(0));
         ++i)
        pieces.push_back(dovren_controller_get_clip_id_at_index(controller.get(), Track(0), i));
    ASSERT_EQ(pieces.size(), 4u);
    // One piece had a gain of its own: the take's gain replaces it.
    dovren_controller_update_clip_gain_db(controller.get(), pieces[1], 6.0);
    // Appends a named track holding one clip that covers its whole file, and returns that clip's
    // id. Index 0 is that clip because the track is new.
    const auto track_with = [&](const char* name, const std::string& file, double seconds) {
        const std::uint64_t index = dovren_controller_get_number_of_tracks(controller.get());
        dovren_controller_add_track(controller.get(), index);
        dovren_controller_set_track_name(controller.get(), Track(index), name);
        dovren_controller_add_clip(controller.get(), Track(index), file.c_str(), seconds, 0.0,
                                   seconds, 0.0, seconds);
        return dovren_controller_get_clip_id_at_index(controller.get(), Track(index), 0);
    };
    dovren_controller_set_track_name(controller.get(), Track(0), "Guest");
    const std::uint64_t host_clip = track_with("Host", LoadSamples("host.wav", host), 6.0);
    const std::uint64_t room_clip = track_with("Room", LoadSamples("room.wav", room), 6.0);
    const std::uint64_t distant_clip = track_with("Far", LoadSamples("distant.wav", distant), 6.0);

    ASSERT_EQ(leveller.Start(ClipsToLevel(*controller), -19.0), std::nullopt);
    const LevelResult result = AwaitResult();
    ASSERT_TRUE(std::holds_alternative<Levelled>(result));
    const Levelled& levelled = std::get<Levelled>(result);
    // The room and distant tracks are the two left alone, so their gains must stay at 0.
    EXPECT_EQ(levelled.changed, 5u);  // the guest's four pieces and the host
    EXPECT_EQ(levelled.left_alone, 2u);
    // One gain for the whole take: the hum under the host rises with the voice,
    // not by the 24 dB a piece of its own would get.
    for (const std::uint64_t piece : pieces)
        EXPECT_EQ(Gain(piece), Gain(pieces[0]));
    // The host is a take of its own and is measured on its own, so its gain differs from the
    // guest's.
    EXPECT_NE(Gain(host_clip), Gain(pieces[0]));
    EXPECT_EQ(Gain(room_clip), 0.0);
    EXPECT_EQ(Gain(distant_clip), 0.0);

    // Keyed by track name, with one take per track: Guest, Host, Room and Far.
    std::map<std::string, const TakeLevel*> takes;
    for (const TakeLevel& take : levelled.takes)
        takes[take.track_name] = &take;
    ASSERT_EQ(takes.size(), 4u);
    EXPECT_EQ(takes["Guest"]->clips, 4u);
    // The take's loudness is its speech: the relative gate leaves the hum out.
    EXPECT_EQ(Gain(pieces[0]), takes["Guest"]->gain_db);
    // The guest's gain is exactly the target minus its LUFS, so no peak limit or clamp touched it.
    EXPECT_NEAR(takes["Guest"]->gain_db, -19.0 - takes["Guest"]->lufs, 1e-9);
    // The guest talks at the host's noise level, so once the gate drops the hum, their loudness
    // agrees within 1 LU.
    EXPECT_NEAR(takes["Guest"]->lufs, takes["Host"]->lufs, 1.0);
    EXPECT_EQ(takes["Room"]->left_alone, LeftAlone::TooQuiet);
    EXPECT_EQ(takes["Far"]->left_alone, LeftAlone::QuieterThanOthers);
    // distant sits 20·log10(0.3 / 0.012) = 20·log10(25) ≈ 28 dB under the host, above the 20 LU
    // the previous test shows as the limit.
    EXPECT_GT(takes["Far"]->below_others_lu, 20.0);
    // The summary writes negative numbers with U+2212, the minus sign, not an ASCII hyphen.
    const std::string summary = SummariseLevelled(levelled, -19.0);
    EXPECT_TRUE(summary.starts_with("Levelled 5 clips to \u221219 LUFS.")) << summary;
    EXPECT_NE(summary.find(" Room left alone: too quiet to be speech (\u2212"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find(" LU quieter than the others."), std::string::npos) << summary;
}

TEST(LevelSummary, NamesWhatItHeldBackAndLeftAlone) {
    Levelled levelled;
    levelled.changed = 3;
    TakeLevel host{"Host", "/a/host.wav", false, 2};
    // 1.06 is printed to one decimal, as 1.1 dB.
    host.held_back_db = 1.06;
    // As the expected text shows, the guest is named with its file's base name in brackets, while
    // the host is named by its track alone.
    TakeLevel guest{"Guest", "/a/guest-2.wav", true, 1};
    guest.left_alone = LeftAlone::Silent;
    levelled.takes = {host, guest};
    EXPECT_EQ(SummariseLevelled(levelled, -16.0),
              "Levelled 3 clips to \u221216 LUFS. Host held back 1.1 dB by its peaks. Guest "
              "(guest-2.wav) left alone: silent.");
    // With no gain changed, the summary opens with "No clip's gain changed." instead of the
    // target.
    levelled.changed = 0;
    // With five takes left alone, only three are spelt out and the rest are summed as "2 more left
    // alone".
    levelled.takes.assign(5, guest);
    EXPECT_EQ(SummariseLevelled(levelled, -16.0),
              "No clip's gain changed. Guest (guest-2.wav) left alone: silent. Guest "
              "(guest-2.wav) left alone: silent. Guest (guest-2.wav) left alone: silent. 2 more "
              "left alone.");
}

TEST_F(ClipLevellerTest, CancelledOrRefusedLevellingChangesNoGain) {
    // Refusals come back as messages before any work starts: an empty list, a target that is not
    // accepted, and a clip whose audio the engine lacks.
    EXPECT_EQ(leveller.Start({}), "no clips to level");
    // A 120 s source gives the measuring enough to do that Cancel lands before it ends.
    const std::uint64_t clip = Place(LoadLevelWav("long.wav", 120 * 44100, 0.05), 120.0, 0.0);
    EXPECT_EQ(leveller.Start({clip}, -14.0), "not a loudness target");
    // A clip whose audio the engine does not hold.
    dovren_controller_add_clip(controller.get(), Track(0), "/nowhere.wav", 10.0, 0.0, 10.0, 200.0,
                               210.0);
    // ClipsToLevel now includes the /nowhere.wav clip, so the whole start is refused, not just
    // that clip.
    EXPECT_EQ(leveller.Start(ClipsToLevel(*controller)), "the audio of a clip is not loaded");
    EXPECT_FALSE(leveller.Running());

    const std::uint64_t changes = dovren_controller_get_change_count(controller.get());
    // The same id given four times is accepted.
    ASSERT_EQ(leveller.Start({clip, clip, clip, clip}), std::nullopt);
    leveller.Cancel();
    // A cancelled run still ends with a result from Poll, a LevelCancelled.
    EXPECT_TRUE(std::holds_alternative<LevelCancelled>(AwaitResult()));
    EXPECT_EQ(Gain(clip), 0.0);
    // The change count is unchanged: nothing was written, not even an empty undo step.
    EXPECT_EQ(dovren_controller_get_change_count(controller.get()), changes);

    // A leveller that goes while it measures stops first.
    auto going = std::make_unique<ClipLeveller>(*controller, *engine);
    ASSERT_EQ(going->Start({clip, clip, clip, clip}), std::nullopt);
    // Destroying the leveller while it measures has to stop its work first. Afterwards the clip's
    // gain is still 0.
    going.reset();
    EXPECT_EQ(Gain(clip), 0.0);
}

TEST_F(ClipLevellerTest, TheSelectedClipsOrElseAll) {
    const std::string wav = LoadLevelWav("a.wav", 44100, 0.1);
    const std::uint64_t a = Place(wav, 1.0, 0.0);
    const std::uint64_t b = Place(wav, 1.0, 2.0);
    std::vector<std::uint64_t> all = ClipsToLevel(*controller);
    // The order ClipsToLevel returns is not fixed, so it is sorted before comparing. With a clip
    // selected, only that clip is returned.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::uint64_t>{std::min(a, b), std::max(a, b)}));
    dovren_controller_select_clip(controller.get(), b);
    EXPECT_EQ(ClipsToLevel(*controller), std::vector<std::uint64_t>{b});
}

}  // namespace
}  // namespace morvane::session::test
