// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "codec/mp3_reader.h"
#include "codec/sample_conversion.h"
#include "export/chapter_sequence.h"
#include "export/chapter_tag.h"
#include "media_fixture.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>

namespace tolvik {
namespace {

// The rate of both the device and the buffers, so seconds convert to frames by a single
// multiplication: 2.0 s gives 88200 frames.
constexpr double kRate = 44100.0;

class ExportTest : public ::testing::Test {
protected:
    // Two tracks of a quiet tone, the second starting later; `seconds` long in all.
    void load_project(double seconds) {
        // Block of 256 frames, no inputs, two outputs. A test that never calls load_project
        // exports without any device prepared.
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, kRate);
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        std::vector<float> a(frames);
        std::vector<float> b(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            a[i] = 0.4f * std::sin(0.03f * static_cast<float>(i));
            b[i] = 0.3f * std::sin(0.011f * static_cast<float>(i));
        }
        // "a" is mono; "b" is stereo, and its second channel is a copy of a, so a mix's right side
        // carries a's wave where track 1 plays.
        engine->engine.register_buffer(
            test::make_buffer(engine->engine.collector(), "a", 44100, {a}));
        engine->engine.register_buffer(
            test::make_buffer(engine->engine.collector(), "b", 44100, {b, a}));
        // Track 0 plays a from 0 s to half the length; track 1 plays b from a quarter of the
        // length to the end. Both clips start at buffer position 0, so b's frame 0 falls at
        // seconds/4 on the timeline.
        test::send_sequence(engine.get(), 2,
                            {{0, "a", 0.0, 0.0, seconds / 2, 0.0, 0.0},
                             {1, "b", 0.0, seconds / 4, seconds, 0.0, 0.0}});
        // Drains the updates that loading produced, so the waits that follow see only export
        // updates.
        test::poll(engine.get());
    }
    // Exports at 44100 Hz with 256-frame blocks and an empty substitution map, which is released
    // right after the call. It gathers updates up to type 9, counts the type 8 ones as progress,
    // and returns the last one. The tests read that update's first string as the written path and
    // its second as the error text.
    test::Update export_and_wait(const std::string& path, bool mp3, std::uint16_t channels,
                                 TolvikChapterSequence* chapters = nullptr) {
        TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
        tolvik_audio_engine_export_to_file(engine.get(), path.c_str(), mp3, channels, 44100, 256,
                                           chapters, map);
        tolvik_plugin_substitution_map_release(map);
        const auto seen = test::poll_until(engine.get(), 9);
        // The first update gathered must be type 7, so nothing else comes between the request and
        // the export's own reports.
        EXPECT_EQ(seen.front().type, 7u);
        progress_updates = test::count_of(seen, 8);
        return seen.back();
    }

    test::EnginePtr engine = test::make_engine();
    test::TempDir dir;
    std::size_t progress_updates = 0;
};

TEST_F(ExportTest, WavHoldsTheMixRoundedUpToWholeBlocks) {
    load_project(2.0);
    const std::string path = dir / "out/mix.wav";
    const auto done = export_and_wait(path, false, 2);
    EXPECT_EQ(done.first, path);
    EXPECT_EQ(done.second, "");
    SF_INFO info{};
    const auto samples = test::read_pcm16(path, info);
    // 2 s is 88200 frames; 88200 / 32 = 2756.25, which rounds up to 2757 blocks, or 88224 frames.
    const auto expected_frames = static_cast<sf_count_t>(std::ceil(2.0 * kRate / 32.0) * 32.0);
    ASSERT_EQ(info.frames, expected_frames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_GE(progress_updates, 1u);
    // Frame 30000: track 0 plays mono "a" on both sides, track 1 (from 0.5 s) stereo "b".
    const std::size_t i = 30000, k = 30000 - 22050;
    const float a = 0.4f * std::sin(0.03f * static_cast<float>(i));
    EXPECT_NEAR(samples[2 * i], float_to_int16(a + 0.3f * std::sin(0.011f * static_cast<float>(k))),
                1);
    EXPECT_NEAR(samples[2 * i + 1],
                float_to_int16(a + 0.4f * std::sin(0.03f * static_cast<float>(k))), 1);
    // Past the last clip: silence.
    EXPECT_EQ(samples[2 * (static_cast<std::size_t>(info.frames) - 1)], 0);
}

// The export renders clip gains as playback does.
TEST_F(ExportTest, AClipAtMinusSixDecibelsIsWrittenSixDecibelsQuieter) {
    load_project(1.0);
    // The project's sequence is replaced by one full-second clip at `gain_db`, and the mean square
    // of the int16 samples is returned in dB. Both exports have the same length, so the padding
    // cancels out of the difference. A -6 dB gain scales amplitude by about 0.501, which is 6 dB
    // in power.
    const auto exported_rms_db = [&](double gain_db) {
        test::send_sequence(engine.get(), 1, {{0, "a", 0.0, 0.0, 1.0, 0.0, 0.0, gain_db}});
        test::poll(engine.get());
        const std::string path = dir / "gain.wav";
        EXPECT_EQ(export_and_wait(path, false, 2).second, "");
        SF_INFO info{};
        double sum = 0.0;
        const std::vector<short> samples = test::read_pcm16(path, info);
        for (const short sample : samples)
            sum += static_cast<double>(sample) * sample;
        return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
    };
    EXPECT_NEAR(exported_rms_db(0.0) - exported_rms_db(-6.0), 6.0, 0.05);
}

TEST_F(ExportTest, Mp3IsGaplessAndCarriesChaptersThatOtherReadersSee) {
    // Chapters are added out of order. "After the end", at 13 s, lies past the 12 s project and is
    // expected to vanish; the other three are numbered CH1 to CH3 in time order. 9.0505 s shows up
    // as 9051 ms, and the last chapter ends at 12000 ms, the project's end, not at the rounded-up
    // length.
    load_project(12.0);
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    tolvik_chapter_sequence_add_chapter(chapters, "Intro", 0.0);
    tolvik_chapter_sequence_add_chapter(chapters, "Ünïcode ✓ end", 9.0505);
    tolvik_chapter_sequence_add_chapter(chapters, "Middle", 3.0);
    tolvik_chapter_sequence_add_chapter(chapters, "After the end", 13.0);
    const std::string path = dir / "show.mp3";
    const auto done = export_and_wait(path, true, 2, chapters);
    tolvik_chapter_sequence_release(chapters);
    EXPECT_EQ(done.second, "");

    const auto reader = Mp3Reader::open(path);
    // 12 s is 529200 frames, which rounds up to 16538 blocks of 32, or 529216 frames. The reader
    // must report exactly this count, so no encoder delay or padding is counted.
    EXPECT_EQ(reader->length(), static_cast<std::size_t>(std::ceil(12.0 * kRate / 32.0) * 32.0));
    EXPECT_EQ(reader->channel_count(), 2);
    const auto bytes = test::read_bytes(path);
    ASSERT_GT(bytes.size(), 10u);
    // "ID3" followed by bytes 3 and 0 marks an ID3v2.3 tag at the very front of the file.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), std::string("ID3\x03\x00", 5));

    const std::string probe =
        test::run_tool("ffprobe", "-v error -show_chapters -of compact " + path);
    EXPECT_NE(
        probe.find("chapter|id=0|time_base=1/"
                   "1000|start=0|start_time=0.000000|end=3000|end_time=3.000000|tag:title=Intro"),
        std::string::npos)
        << probe;
    EXPECT_NE(
        probe.find("start=3000|start_time=3.000000|end=9051|end_time=9.051000|tag:title=Middle"),
        std::string::npos)
        << probe;
    EXPECT_NE(
        probe.find(
            "start=9051|start_time=9.051000|end=12000|end_time=12.000000|tag:title=Ünïcode ✓ end"),
        std::string::npos)
        << probe;
    EXPECT_EQ(probe.find("After the end"), std::string::npos);

    const std::string script = dir / "chapters.py";
    // In ID3v2.3, byte offsets of 0xffffffff mean the offsets are unused, a text encoding of 1 is
    // UTF-16 with a byte order mark, and TOC flags 3 set both the top-level and ordered bits.
    std::ofstream(script) << R"(import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
print(tag.version)
toc = tag.getall('CTOC')[0]
print(toc.element_id, int(toc.flags), list(toc.child_element_ids))
for chap in tag.getall('CHAP'):
    print(chap.element_id, chap.start_time, chap.end_time, hex(chap.start_offset), hex(chap.end_offset),
          int(chap.sub_frames['TIT2'].encoding), chap.sub_frames['TIT2'].text[0])
)";
    // The system's interpreter carries python3-mutagen.
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string mutagen = test::run_tool(python, script + " " + path);
    EXPECT_EQ(mutagen,
              "(2, 3, 0)\n"
              "TOC 3 ['CH1', 'CH2', 'CH3']\n"
              "CH1 0 3000 0xffffffff 0xffffffff 1 Intro\n"
              "CH2 3000 9051 0xffffffff 0xffffffff 1 Middle\n"
              "CH3 9051 12000 0xffffffff 0xffffffff 1 Ünïcode ✓ end\n");
}

TEST_F(ExportTest, MonoMp3AndAnExportWithoutChaptersWriteNoTag) {
    // 3 s is 132300 frames, which rounds up to 132320. Track 1 starts at 0.75 s here, so frames
    // 11025 to 12024 (0.25 to 0.27 s) hold track 0 alone.
    load_project(3.0);
    const std::string path = dir / "mono.mp3";
    TolvikChapterSequence* none = tolvik_chapter_sequence_create();
    const auto done = export_and_wait(path, true, 1, none);
    tolvik_chapter_sequence_release(none);
    EXPECT_EQ(done.second, "");
    const auto reader = Mp3Reader::open(path);
    EXPECT_EQ(reader->channel_count(), 1);
    EXPECT_EQ(reader->length(), static_cast<std::size_t>(std::ceil(3.0 * kRate / 32.0) * 32.0));
    // The left side of the mix, not two channels read as one: at 0.25 s track 0 alone.
    std::vector<float> out(1, 0.0f);
    double error = 0.0;
    for (std::size_t i = 11025; i < 12025; ++i) {
        reader->read(i, out);
        error += std::abs(out[0] - 0.4f * std::sin(0.03f * static_cast<float>(i)));
    }
    // A mean absolute error under 0.02 leaves room for MP3 coding loss while still matching a's
    // wave.
    EXPECT_LT(error / 1000.0, 0.02);
    const auto bytes = test::read_bytes(path);
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
}

TEST_F(ExportTest, CancelStopsTheExportAndIsReportedEvenWhenIdle) {
    // With no export running, a cancel still produces a type 9 report, with both strings empty.
    tolvik_audio_engine_cancel_export(engine.get());
    auto idle = test::poll_until(engine.get(), 9);
    EXPECT_EQ(idle.back().first, "");
    EXPECT_EQ(idle.back().second, "");

    // Ten minutes long, but from a short buffer: the clip sits at the end.
    load_project(2.0);
    // The project is replaced by one 2 s clip placed at 598 to 600 s, so the export lasts long
    // enough to still be running when the cancel arrives. Waiting for type 7 first ensures the
    // export has started before it is cancelled.
    test::send_sequence(engine.get(), 1, {{0, "a", 0.0, 598.0, 600.0, 0.0, 0.0}});
    test::poll(engine.get());
    const std::string path = dir / "long.mp3";
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_audio_engine_export_to_file(engine.get(), path.c_str(), true, 2, 44100, 256, nullptr,
                                       map);
    tolvik_plugin_substitution_map_release(map);
    test::poll_until(engine.get(), 7);
    tolvik_audio_engine_cancel_export(engine.get());
    const auto cancelled = test::poll_until(engine.get(), 9);
    EXPECT_EQ(cancelled.back().first, "");
    EXPECT_EQ(cancelled.back().second, "");
    EXPECT_FALSE(std::filesystem::exists(path));  // the partly written file is removed
}

TEST_F(ExportTest, WithoutADeviceOneSilentBlockIsWritten) {
    // Without load_project there is no prepared device and no clip, yet exactly one 32-frame block
    // is written.
    const std::string path = dir / "empty.wav";
    TolvikChapterSequence* chapters = tolvik_chapter_sequence_create();
    tolvik_chapter_sequence_add_chapter(chapters, "later", 1.0);
    const auto done = export_and_wait(path, false, 2, chapters);
    tolvik_chapter_sequence_release(chapters);
    EXPECT_EQ(done.first, path);
    SF_INFO info{};
    test::read_pcm16(path, info);
    EXPECT_EQ(info.frames, 32);
}

TEST_F(ExportTest, AFileThatCannotBeCreatedGivesNoUpdate) {
    // A path under a regular file cannot be created. The failed start adds no update of its own,
    // so the cancel's type 9 report is the only update seen.
    test::write_bytes(dir / "file", {1});
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_audio_engine_export_to_file(engine.get(), (dir / "file/x.wav").c_str(), false, 2, 44100,
                                       256, nullptr, map);
    tolvik_plugin_substitution_map_release(map);
    // A cancel afterwards proves the worker handled the start before it.
    tolvik_audio_engine_cancel_export(engine.get());
    const auto seen = test::poll_until(engine.get(), 9);
    ASSERT_EQ(seen.size(), 1u);
}

TEST(Chapters, MoreThan255ChaptersAreAllListed) {
    // A table of contents counts its entries in one byte: 300 chapters must not
    // wrap around to 44.
    const test::TempDir dir;
    const std::string wav = dir / "silence.wav";
    const std::string mp3 = dir / "many.mp3";
    // One second of mono silence, encoded to MP3, serves as a file to tag.
    test::run_tool("sox", "-n -r 44100 -c 1 " + wav + " trim 0 1");
    test::run_tool("lame", "--quiet " + wav + " " + mp3);
    ChapterSequence chapters;
    // 300 starts, 3 ms apart, all fall inside the 1 s given to finalize, so none are dropped.
    for (int i = 0; i < 300; ++i)
        chapters.add_chapter("Chapter " + std::to_string(i), i * 0.003);
    chapters.finalize(1.0);
    write_chapter_tag(mp3, chapters);

    TagLib::MPEG::File file(mp3.c_str());
    ASSERT_TRUE(file.ID3v2Tag());
    std::size_t listed = 0;
    const TagLib::ID3v2::TableOfContentsFrame* top = nullptr;
    for (auto* frame : file.ID3v2Tag()->frameList("CTOC")) {
        auto* toc = dynamic_cast<TagLib::ID3v2::TableOfContentsFrame*>(frame);
        ASSERT_NE(toc, nullptr);
        if (toc->isTopLevel()) {
            top = toc;
        } else {
            EXPECT_LE(toc->entryCount(), 255u);
            listed += toc->entryCount();
        }
    }
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->elementID(), TagLib::ByteVector("TOC"));
    // The top-level table lists two child tables. Each child stays within a one-byte count, and
    // together they list all 300 chapters.
    EXPECT_EQ(top->entryCount(), 2u);
    EXPECT_EQ(listed, 300u);
    EXPECT_EQ(file.ID3v2Tag()->frameList("CHAP").size(), 300u);
}

TEST(Chapters, FinalizeSortsDropsAndEnds) {
    ChapterSequence chapters;
    chapters.add_chapter("c", 90.5);
    chapters.add_chapter("a", 0.0);
    chapters.add_chapter("b", 30.0);
    chapters.add_chapter("late", 121.0);
    chapters.add_chapter("at end", 120.0);
    chapters.add_chapter("nan", std::nan(""));
    // finalize sorts by start time and drops the NaN start and the 121 s start, which lies past
    // the 120 s end. It keeps "at end" as a zero-length chapter. Each chapter then ends where the
    // next one starts, and the last one ends at 120 s.
    chapters.finalize(120.0);
    ASSERT_EQ(chapters.chapters().size(), 4u);
    const std::vector<std::tuple<std::string, double, double>> expected = {
        {"a", 0.0, 30.0}, {"b", 30.0, 90.5}, {"c", 90.5, 120.0}, {"at end", 120.0, 120.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(chapters.chapters()[i].title, std::get<0>(expected[i]));
        EXPECT_EQ(chapters.chapters()[i].start_time, std::get<1>(expected[i]));
        EXPECT_EQ(chapters.chapters()[i].end_time, std::get<2>(expected[i]));
    }
    // Seconds become whole milliseconds: negative values clamp to 0, and values too large saturate
    // at the 32-bit maximum.
    EXPECT_EQ(chapter_milliseconds(90.5), 90500u);
    EXPECT_EQ(chapter_milliseconds(-1.0), 0u);
    EXPECT_EQ(chapter_milliseconds(1e12), 4294967295u);
}

}  // namespace
}  // namespace tolvik
