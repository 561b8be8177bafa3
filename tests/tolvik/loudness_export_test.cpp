// SPDX-License-Identifier: GPL-3.0-or-later
// Exports with a loudness target, measured by another program, the limiter on its
// own, and the JSON chapters beside the audio.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <ebur128.h>

#include "export/true_peak_limiter.h"
#include "export/true_peak_meter.h"
#include "media_fixture.h"

namespace tolvik {
namespace {

// Integrated loudness in LUFS and true peak in dBTP, as read back from ffmpeg's summary; either
// stays NaN when its label is missing.
struct Loudness {
    double lufs = 0.0;
    double dbtp = 0.0;
};

// The number after `label` in ffmpeg's summary ("-inf" included), or NaN.
double summary_value(const std::string& summary, const std::string& label) {
    // The caller passes only the text from "Summary:" on, so the per-frame lines that the ebur128
    // filter prints earlier can never supply the match.
    const std::size_t at = summary.find(label);
    if (at == std::string::npos)
        return std::nan("");
    // strtod skips the spaces after the label and stops at the unit, so "I:   -16.0 LUFS" gives
    // -16.0; text that is not a number gives 0.
    return std::strtod(summary.c_str() + at + label.size(), nullptr);
}

// Integrated loudness and true peak as ffmpeg's own meter finds them.
Loudness measured_by_ffmpeg(const std::string& path) {
    // The path is single-quoted so names with spaces reach ffmpeg whole. 2>&1 folds stderr into
    // the captured output, which is where the filter's report goes, and "-f null -" decodes
    // without writing anything.
    const std::string out = test::run_tool(
        "ffmpeg", "-nostats -hide_banner -i '" + path + "' -af ebur128=peak=true -f null - 2>&1");
    // When "Summary:" is absent, find returns npos and min clamps it to the size, so substr yields
    // an empty string (both values NaN) instead of throwing.
    const std::string summary = out.substr(std::min(out.find("Summary:"), out.size()));
    const Loudness found{summary_value(summary, "I:"), summary_value(summary, "Peak:")};
    // A NaN means a label was not found; the whole tool output is attached so the failure shows
    // what ffmpeg printed.
    EXPECT_FALSE(std::isnan(found.lufs) || std::isnan(found.dbtp)) << out;
    return found;
}

// Each test gets a fresh engine and its own temporary directory, so files and updates never carry
// over between tests.
class LoudnessExportTest : public ::testing::Test {
protected:
    // One track playing a programme made by sox (its effects after "synth ...").
    void load_programme(const std::string& sox_effects, double seconds = 20.0, int channels = 1) {
        const std::string wav = dir / "programme.wav";
        // -R makes sox's random generators repeatable and -n asks for no input file, so synth
        // alone produces the programme; sox's stderr is folded in for the failure message.
        test::run_tool("sox", "-R -n -r 44100 -c " + std::to_string(channels) + " -b 16 " + wav +
                                  " synth " + std::to_string(seconds) + " " + sox_effects +
                                  " 2>&1");
        // The device is prepared before the sequence is sent: with no device there is no renderer
        // and the sequence is just released (see SequenceWithoutDevice).
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, 44100.0);
        tolvik_audio_engine_create_buffer_from_file(engine.get(), wav.c_str());
        // Blocks until update type 4 arrives, or fails after 60 s; the clip sent next names the
        // same path.
        test::poll_until(engine.get(), 4);
        // The fifth field is the sequence length (SequenceQueueTest reads it back as
        // playback_length), here the whole programme.
        test::send_sequence(engine.get(), 1, {{0, wav, 0.0, 0.0, seconds, 0.0, 0.0}});
        // Drains whatever is queued, so the poll_until in export_with collects only updates
        // produced after this point.
        test::poll(engine.get());
    }

    // Exports and returns every update up to the finish.
    std::vector<test::Update> export_with(const std::string& path,
                                          const TolvikExportOptions* options,
                                          std::uint16_t channels = 2,
                                          TolvikChapterSequence* chapters = nullptr) {
        // An empty substitution map, released as soon as the call returns, well before the export
        // finishes.
        TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
        // A path ending in ".mp3" selects the MP3 flag; the export always runs at 44100 Hz with
        // 256-frame blocks, and `channels` picks mono or stereo.
        tolvik_audio_engine_export_to_file_with_options(engine.get(), path.c_str(),
                                                        path.ends_with(".mp3"), channels, 44100,
                                                        256, chapters, map, options);
        tolvik_plugin_substitution_map_release(map);
        // Holds update 9 last, or the placeholder that poll_until appends on timeout, so back() is
        // always valid.
        auto seen = test::poll_until(engine.get(), 9);
        // An empty second string is the success case; AnOutOfRangeTargetIsRefused shows a refusal
        // carries a message there.
        EXPECT_EQ(seen.back().second, "");
        return seen;
    }

    // Returns the first update of `type`, or null; the pointer points into `seen` and is valid
    // only while that vector lives.
    static const test::Update* find(const std::vector<test::Update>& seen, std::uint32_t type) {
        for (const auto& u : seen) {
            if (u.type == type)
                return &u;
        }
        return nullptr;
    }

    test::EnginePtr engine = test::make_engine();
    test::TempDir dir;
};

// Speech-like bursts of band-limited noise at about -30 LUFS, peaks at -12 dBFS
// (the same noise every run):
// raising it to -16 as a mono file needs the limiter.
constexpr char kQuietProgramme[] =
    "pinknoise highpass 100 lowpass 4000 tremolo 3 100 tremolo 0.5 90 gain -n -12";

// All five cases export the same programme, so each one differs only in target, channel count and
// format.
TEST_F(LoudnessExportTest, EachTargetIsReachedWithPeaksBelowTheCeiling) {
    load_programme(kQuietProgramme);
    struct Case {
        double target;
        std::uint16_t channels;
        const char* file;
    };
    bool limited = false;
    for (const Case& c : {Case{-16.0, 2, "stereo16.wav"}, Case{-19.0, 1, "mono19.wav"},
                          Case{-23.0, 2, "broadcast23.wav"}, Case{-16.0, 1, "mono16.wav"},
                          Case{-16.0, 2, "stereo16.mp3"}}) {
        SCOPED_TRACE(c.file);
        // Loudness correction on at c.target; the third field, which the chapter tests set to
        // true, stays off.
        const TolvikExportOptions options{true, c.target, false};
        const std::string path = dir / c.file;
        const auto seen = export_with(path, &options, c.channels);
        const Loudness measured = measured_by_ffmpeg(path);
        // ffmpeg measures independently of the engine; both limits apply to every case, MP3
        // included.
        EXPECT_NEAR(measured.lufs, c.target, 0.3);
        EXPECT_LE(measured.dbtp, -1.0);

        // The engine's own figures: the programme before, the file after (an MP3
        // as it decodes).
        const auto* before = find(seen, TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED);
        const auto* after = find(seen, TOLVIK_UPDATE_EXPORT_LOUDNESS_WRITTEN);
        ASSERT_TRUE(before != nullptr && after != nullptr);
        // The engine's own figure for the written file must agree with ffmpeg's within 0.2 LU.
        EXPECT_NEAR(after->first_number, measured.lufs, 0.2);
        EXPECT_LE(after->second_number, -1.0);
        // Records whether the gain would carry the source's peak over -1 dBTP. At about -30 LUFS
        // with peaks at -12, a -16 target means +14 dB of gain, putting the peaks near +2, so the
        // limiter has to act.
        limited = limited || before->second_number + c.target - before->first_number > -1.0;

        // One progress bar over both passes, never going back.
        double last = 0.0;
        for (const auto& u : seen) {
            if (u.type != TOLVIK_UPDATE_EXPORT_PROGRESS)
                continue;
            // Progress is second_number over first_number. Because `last` starts at 0 and
            // EXPECT_GE is used, equal steps pass but any step back fails, across the measuring
            // pass and the writing pass alike.
            const double fraction = u.second_number / u.first_number;
            EXPECT_GE(fraction, last);
            last = fraction;
        }
    }
    // Guards against a programme so quiet or peaky that no case ever reaches the limiter, which
    // would leave it untested here.
    EXPECT_TRUE(limited) << "no case needed the limiter";
}

// MP3 coding lowers the loudness of broadband noise by up to a decibel: the
// encoded file is what must reach the target, in mono and in stereo.
TEST_F(LoudnessExportTest, AnMp3OfBroadbandNoiseMeasuresItsTarget) {
    // A stereo source exported both as stereo and folded to mono, so both MP3 paths are exercised.
    load_programme("pinknoise brownnoise tremolo 0.7 60 gain -n -9", 20.0, 2);
    struct Case {
        double target;
        std::uint16_t channels;
        const char* file;
    };
    for (const Case& c : {Case{-19.0, 2, "noise19.mp3"}, Case{-16.0, 1, "noise16-mono.mp3"},
                          Case{-16.0, 2, "noise16.mp3"}}) {
        SCOPED_TRACE(c.file);
        const TolvikExportOptions options{true, c.target, false};
        const std::string path = dir / c.file;
        const auto seen = export_with(path, &options, c.channels);
        const Loudness measured = measured_by_ffmpeg(path);
        EXPECT_NEAR(measured.lufs, c.target, 0.3);
        EXPECT_LE(measured.dbtp, -1.0);
        const auto* after = find(seen, TOLVIK_UPDATE_EXPORT_LOUDNESS_WRITTEN);
        ASSERT_TRUE(after != nullptr);
        // Agreement with ffmpeg shows that the written figure is taken from the decoded MP3, not
        // from the samples before encoding.
        EXPECT_NEAR(after->first_number, measured.lufs, 0.2);
    }
}

TEST_F(LoudnessExportTest, ALoudProgrammeIsTurnedDownAndItsPeaksHeld) {
    // -8 LUFS with clipped peaks at full scale.
    load_programme("pinknoise tremolo 2.5 100 gain -n 0 gain 5.6", 20.0, 2);
    // The source is checked first, so a sox recipe that misses its level stops the test here
    // rather than failing the export checks.
    const Loudness source = measured_by_ffmpeg(dir / "programme.wav");
    ASSERT_NEAR(source.lufs, -8.0, 1.0);
    // Going from -8 LUFS to -16 is a gain of about -8 dB, and the peaks at or above 0 dBTP fall
    // with it.
    ASSERT_GE(source.dbtp, 0.0);
    const TolvikExportOptions options{true, -16.0, false};
    const std::string path = dir / "loud.wav";
    export_with(path, &options);
    const Loudness measured = measured_by_ffmpeg(path);
    // A wider 0.5 LU tolerance than the quiet cases use.
    EXPECT_NEAR(measured.lufs, -16.0, 0.5);
    EXPECT_LE(measured.dbtp, -1.0);
}

TEST_F(LoudnessExportTest, OffAndSilenceLeaveTheSamplesAsTheyWere) {
    load_programme(kQuietProgramme, 3.0);
    // A reference export through the entry point that takes no options.
    const std::string plain = dir / "plain.wav";
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_audio_engine_export_to_file(engine.get(), plain.c_str(), false, 2, 44100, 256, nullptr,
                                       map);
    tolvik_plugin_substitution_map_release(map);
    test::poll_until(engine.get(), 9);

    const TolvikExportOptions off{false, -16.0, false};
    const auto seen = export_with(dir / "off.wav", &off);
    // With correction off there is no measuring pass, so no measured update appears.
    EXPECT_EQ(find(seen, TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED), nullptr);
    // Byte equality shows that disabled options change neither the samples nor the header,
    // whatever target they carry.
    EXPECT_EQ(test::read_bytes(dir / "off.wav"), test::read_bytes(plain));

    // A silent project has no loudness to correct: written as it is, and said so.
    test::send_sequence(engine.get(), 1, {});
    test::poll(engine.get());
    const std::string silent_plain = dir / "silent_plain.wav";
    // Null options, forwarded as null, give the silent reference file.
    export_with(silent_plain, nullptr);
    const TolvikExportOptions target{true, -16.0, false};
    const auto silent = export_with(dir / "silent.wav", &target);
    const auto* before = find(silent, TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED);
    ASSERT_NE(before, nullptr);
    // Silence measures as negative infinity, which compares exactly equal.
    EXPECT_EQ(before->first_number, -std::numeric_limits<double>::infinity());
    // Identical bytes show that no gain was applied, although the target would call for an
    // unbounded one.
    EXPECT_EQ(test::read_bytes(dir / "silent.wav"), test::read_bytes(silent_plain));
}

TEST_F(LoudnessExportTest, AnOutOfRangeTargetIsRefused) {
    // NaN, a target above 0 and one far below the programme are each refused, even with no
    // programme loaded and a null map.
    for (const double target : {std::nan(""), 3.0, -90.0}) {
        const TolvikExportOptions options{true, target, false};
        const std::string path = dir / "refused.wav";
        tolvik_audio_engine_export_to_file_with_options(engine.get(), path.c_str(), false, 2, 44100,
                                                        256, nullptr, nullptr, &options);
        const auto seen = test::poll_until(engine.get(), 9);
        // The final update names the path in `first` and carries the reason in `second`.
        EXPECT_EQ(seen.back().first, path);
        EXPECT_NE(seen.back().second, "");
        // Refusal happens before the file is created.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The limiter alone: a full-scale tone pushed 10 dB over, then one well below the
// ceiling, which must come out untouched; as many frames out as in, in step.
TEST(TruePeakLimiter, HoldsTruePeaksAndPassesQuietAudio) {
    struct Case {
        float amplitude;
        bool limited;
    };
    // 3.16 is about +10 dB over full scale (20 log10 3.16 ≈ 10.0). A 0.5 tone peaks near -6 dBTP,
    // under the ceiling.
    for (const Case c : {Case{3.16f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.amplitude);
        // Stereo at 44100 Hz with a -1.2 dBTP ceiling, a margin under the -1.0 the checks allow.
        TruePeakLimiter limiter(2, 44100, -1.2);
        std::vector<float> in(2 * 44100), out;
        for (std::size_t i = 0; i < in.size() / 2; ++i) {
            // A quarter of the sample rate, phased so the peaks fall between samples.
            const float v =
                c.amplitude * std::sin(0.5f * 3.14159265f * static_cast<float>(i) + 0.785398f);
            in[2 * i] = v;
            // The right channel is the inverse of the left, so both carry the same peaks.
            in[2 * i + 1] = -v;
        }
        // Fed in 100-frame pieces (200 floats). The min only trims a last piece that falls short,
        // which 88200 floats never produce.
        for (std::size_t at = 0; at < in.size(); at += 2 * 100)
            limiter.process(std::span(in).subspan(at, std::min<std::size_t>(200, in.size() - at)),
                            out);
        // Before the flush, output lags input by latency() frames per channel, so two floats per
        // frame are missing.
        EXPECT_EQ(out.size() + 2 * limiter.latency(), in.size());
        // The flush emits the held frames, bringing the output to the same length as the input.
        limiter.flush(out);
        ASSERT_EQ(out.size(), in.size());
        // Measured by libebur128's own true-peak meter, not the limiter's filter.
        ebur128_state* meter = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
        ebur128_add_frames_float(meter, out.data(), out.size() / 2);
        double peak = 0.0;
        // Only channel 0 is read; the right channel mirrors it with the same magnitude.
        ebur128_true_peak(meter, 0, &peak);
        ebur128_destroy(&meter);
        const double dbtp = 20.0 * std::log10(peak);
        if (c.limited) {
            EXPECT_LE(dbtp, -1.0);
            EXPECT_GE(dbtp, -2.0);  // held at the ceiling, not far below
        } else {
            // Exact equality: below the ceiling the limiter only delays, and after the flush the
            // output matches the input bit for bit.
            EXPECT_EQ(out, in);
        }
    }
}

// Our true-peak meter skips the oversampling where it cannot raise the peak; it
// must still find what libebur128's meter finds.
TEST(TruePeakMeter, AgreesWithLibebur128) {
    std::vector<std::vector<float>> signals;
    std::vector<float> tone(2 * 44100), noise(2 * 44100);
    unsigned state = 12345;
    for (std::size_t i = 0; i < tone.size() / 2; ++i) {
        const float t = static_cast<float>(i);
        // The left channel crests at 0.8 between samples, like the limiter's tone; the right is a
        // slow, low sine.
        tone[2 * i] = 0.8f * std::sin(0.5f * 3.14159265f * t + 0.785398f);
        tone[2 * i + 1] = 0.3f * std::sin(0.02f * t);
        // A linear congruential generator with a fixed seed, so the noise is the same every run.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give [0, 1), shifted to [-0.5, 0.5).
        noise[2 * i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        // The right channel is the left inverted and scaled by a slowly varying sine.
        noise[2 * i + 1] = -noise[2 * i] * std::sin(0.0001f * t);
    }
    for (const auto& samples : {tone, noise}) {
        TruePeakMeter ours(2);
        ours.add(samples);
        ebur128_state* theirs = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
        ebur128_add_frames_float(theirs, samples.data(), samples.size() / 2);
        double left = 0.0, right = 0.0;
        ebur128_true_peak(theirs, 0, &left);
        ebur128_true_peak(theirs, 1, &right);
        ebur128_destroy(&theirs);
        // Ours reports one figure for all channels, so it is compared with the larger of
        // libebur128's two, converted to dB.
        EXPECT_NEAR(ours.true_peak_dbtp(), 20.0 * std::log10(std::max(left, right)), 0.15);
    }
    // A meter that was given no samples reports negative infinity.
    EXPECT_EQ(TruePeakMeter(1).true_peak_dbtp(), -std::numeric_limits<double>::infinity());
}

TEST_F(LoudnessExportTest, JsonChaptersAreWrittenBesideTheAudio) {
    load_programme(kQuietProgramme, 12.0);
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    // Chapters are added out of order, with quotes, backslashes, non-ASCII text and a tab, so both
    // sorting and JSON escaping are checked.
    tolvik_chapter_sequence_add_chapter(chapters, "Q \"and\" A \\ back\\slash", 9.0505);
    tolvik_chapter_sequence_add_chapter(chapters, "Intro", 0.0);
    tolvik_chapter_sequence_add_chapter(chapters, "Ünïcode ✓ 章\ttab", 3.25);
    // At 13 s, past the 12 s programme: it is absent from the expected output.
    tolvik_chapter_sequence_add_chapter(chapters, "After the end", 13.0);
    // Loudness off and chapters on; the target is unused.
    const TolvikExportOptions options{false, 0.0, true};
    // One MP3 and one WAV whose name contains a space.
    for (const char* file : {"episode.mp3", "episode 2.wav"}) {
        SCOPED_TRACE(file);
        export_with(dir / file, &options, 2, chapters);
        const std::string json =
            std::filesystem::path(dir / file).replace_extension(".chapters.json");
        const std::string script = dir / "read.py";
        // repr tells integers from floats: the expected "0" shows the start time was written
        // without a decimal point, while 9.0505 survives exactly.
        std::ofstream(script) << R"(import json, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))
print(sorted(doc.keys()), doc['version'])
for c in doc['chapters']:
    print(sorted(c.keys()), repr(c['startTime']), c['title'])
)";
        // The JSON path is single-quoted for the name with a space.
        EXPECT_EQ(test::run_tool("python3", script + " '" + json + "'"),
                  "['chapters', 'version'] 1.2.0\n"
                  "['startTime', 'title'] 0 Intro\n"
                  "['startTime', 'title'] 3.25 Ünïcode ✓ 章\ttab\n"
                  "['startTime', 'title'] 9.0505 Q \"and\" A \\ back\\slash\n");
        // No temporary file is left behind.
        std::size_t entries = 0;
        // A name with text after ".chapters.json." would be a temporary file left over from
        // writing.
        for (const auto& entry : std::filesystem::directory_iterator(dir / ""))
            entries += entry.path().string().find(".chapters.json.") != std::string::npos ? 1 : 0;
        EXPECT_EQ(entries, 0u);
    }
    tolvik_chapter_sequence_release(chapters);
}

TEST_F(LoudnessExportTest, ChaptersThatCannotBeWrittenFailTheExport) {
    load_programme(kQuietProgramme, 1.0);
    // A directory with the chapters file's name means the file cannot be created.
    std::filesystem::create_directory(dir / "show.chapters.json");  // in the way
    const TolvikExportOptions options{false, 0.0, true};
    const std::string path = dir / "show.wav";
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_audio_engine_export_to_file_with_options(engine.get(), path.c_str(), false, 2, 44100,
                                                    256, nullptr, map, &options);
    tolvik_plugin_substitution_map_release(map);
    const auto seen = test::poll_until(engine.get(), 9);
    // The export reports the chapter failure as its final error instead of finishing silently.
    EXPECT_NE(seen.back().second.find("failed to write chapters"), std::string::npos)
        << seen.back().second;
}

}  // namespace
}  // namespace tolvik
