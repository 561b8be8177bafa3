// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "buffer/chunked_lpcm_buffer.h"
#include "engine_fixture.h"

namespace tolvik {
namespace {

constexpr float kMaxF = std::numeric_limits<float>::max();

// Levels are built at factors 64, 128, 256 and so on, one level for each factor that is no larger
// than the sample count: 63 samples give none, 100 give only factor 64, and a full chunk gives
// factors 64 through 16384, which makes nine.
TEST(DecimatedSamplesMipMap, LevelsDoubleWhileTheFactorFits) {
    // 63 is one short of the smallest factor, so no level is built at all.
    EXPECT_TRUE(DecimatedSamplesMipMap(std::vector<float>(63, 1.0f)).empty());

    std::vector<float> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 0.0f);
    const DecimatedSamplesMipMap small(hundred);
    ASSERT_EQ(small.level_count(), 1u);
    const auto level = small.level(64);
    ASSERT_EQ(level.size(), 2u);
    // The samples are 0, 1, 2 and so on, so each group's minimum and maximum are its first and
    // last index: the first group covers 0 to 63.
    EXPECT_EQ(level[0], (DecimatedSample{0.0f, 63.0f}));
    EXPECT_EQ(level[1], (DecimatedSample{64.0f, 99.0f}));  // the short last group
    EXPECT_TRUE(small.level(128).empty());

    // level(64) has 256 entries here, so kChunkFrames is 256 × 64 = 16384, which is the nine-level
    // case.
    const DecimatedSamplesMipMap full(std::vector<float>(kChunkFrames, 0.5f));
    EXPECT_EQ(full.level_count(), 9u);
    EXPECT_EQ(full.level(64).size(), 256u);
    EXPECT_EQ(full.level(16384).size(), 1u);
}

// A NaN is skipped rather than spreading into the result: the group that holds index 3 still
// reports 0.25 for both ends, while the 128 level covers both groups and so picks up the -0.5 at
// 70.
TEST(DecimatedSamplesMipMap, NanSamplesAreIgnored) {
    std::vector<float> samples(128, 0.25f);
    samples[3] = std::nanf("");
    samples[70] = -0.5f;
    const DecimatedSamplesMipMap map(samples);
    EXPECT_EQ(map.level(64)[0], (DecimatedSample{0.25f, 0.25f}));
    EXPECT_EQ(map.level(128)[0], (DecimatedSample{-0.5f, 0.25f}));

    // A group made only of NaNs keeps the empty value {kMaxF, -kMaxF}, because no sample ever
    // lowered its minimum or raised its maximum.
    std::vector<float> all_nan(64, std::nanf(""));
    EXPECT_EQ(DecimatedSamplesMipMap(all_nan).level(64)[0], (DecimatedSample{kMaxF, -kMaxF}));
}

class BufferTest : public ::testing::Test {
protected:
    Collector collector;
};

// A buffer whose chunks hold no data reads as zeros, both by sample and by region, rather than
// failing.
TEST_F(BufferTest, EmptyAndUnloadedBuffersReadSilence) {
    ChunkedLpcmBuffer empty(collector, AudioBufferId("a.wav"), 2, 48000, 0);
    EXPECT_EQ(empty.number_of_chunks(), 0u);
    EXPECT_EQ(empty.get_sample(0, 0), 0.0f);
    EXPECT_EQ(empty.get_min_max_for_region(0, 64), (DecimatedSample{0.0f, 0.0f}));

    // The unloaded buffer has 40000 frames, which need three chunks of 16384 (32768 < 40000 ≤
    // 49152). Its zero rate gives a duration of 0.
    ChunkedLpcmBuffer unloaded(collector, AudioBufferId("b.wav"), 1, 0, 40000);
    EXPECT_EQ(unloaded.number_of_chunks(), 3u);
    EXPECT_EQ(unloaded.duration_in_seconds(), 0.0);
    EXPECT_EQ(unloaded.get_sample(0, 100), 0.0f);
    EXPECT_EQ(unloaded.get_min_max_for_region(0, 10), (DecimatedSample{0.0f, 0.0f}));
    EXPECT_EQ(unloaded.get_min_max_for_region(0, 1000), (DecimatedSample{0.0f, 0.0f}));
    // An empty range (5, 5) gives the untouched {kMaxF, -kMaxF}, unlike any non-empty range over
    // missing data, which gives {0, 0}.
    EXPECT_EQ(unloaded.get_min_max_for_region(5, 5), (DecimatedSample{kMaxF, -kMaxF}));
}

TEST_F(BufferTest, SamplesAndRegionsFollowTheCells) {
    std::vector<float> left(40000), right(40000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(i) / 40000.0f;
        right[i] = -left[i];
    }
    const auto buffer = test::make_buffer(collector, "c.wav", 44100, {left, right});
    EXPECT_EQ(buffer->get_sample(0, 20000), left[20000]);
    EXPECT_EQ(buffer->get_sample(1, 39999), right[39999]);
    EXPECT_EQ(buffer->get_sample(0, 40000), 0.0f);  // beyond the end
    std::vector<float> region(4);
    // Reading four frames from 39998 in a 40000-frame buffer gets the last two real samples; the
    // rest of the destination is filled with zeros.
    buffer->get_region(0, 39998, region);
    EXPECT_EQ(region, (std::vector<float>{left[39998], left[39999], 0.0f, 0.0f}));

    // Frame 20000 lies in chunk 1 (frames 16384 to 32767), so dropping that chunk makes it read as
    // silence, while chunk 2 keeps its data.
    buffer->drop(1);
    EXPECT_FALSE(buffer->has_data(1));
    EXPECT_EQ(buffer->get_sample(0, 20000), 0.0f);
    EXPECT_TRUE(buffer->has_data(2));
}

TEST_F(BufferTest, MinMaxUsesRawSamplesForShortRangesAndSummariesOtherwise) {
    std::vector<float> samples(3 * kChunkFrames, 0.1f);
    samples[10] = 0.9f;
    samples[20000] = -0.7f;
    samples[40000] = 0.3f;
    const auto buffer = test::make_buffer(collector, "d.wav", 48000, {samples});

    // Raw path: no zero line, only what is there.
    EXPECT_EQ(buffer->get_min_max_for_region(0, 8), (DecimatedSample{0.1f, 0.1f}));
    // The range (5, 20) holds the 0.9 at index 10, but (0, 8) does not. A range of 64 frames
    // already takes the summary path, as the next check shows.
    EXPECT_EQ(buffer->get_min_max_for_region(5, 20), (DecimatedSample{0.1f, 0.9f}));
    // Summary path: the zero line is always included and ranges are aligned outwards.
    EXPECT_EQ(buffer->get_min_max_for_region(0, 64), (DecimatedSample{0.0f, 0.9f}));
    // Widened to whole 64-frame groups, 19990 to 20100 becomes 19968 to 20160, which includes the
    // -0.7 at 20000. Zero already lies between -0.7 and 0.1, so it adds nothing.
    EXPECT_EQ(buffer->get_min_max_for_region(19990, 20100), (DecimatedSample{-0.7f, 0.1f}));
    EXPECT_EQ(buffer->get_min_max_for_region(0, 3 * kChunkFrames), (DecimatedSample{-0.7f, 0.9f}));
    // Reaching beyond the buffer is cut to the existing cells.
    EXPECT_EQ(buffer->get_min_max_for_region(40000, 1000000), (DecimatedSample{0.0f, 0.3f}));
    // A range that starts past the end gives {0, 0}, not the empty {kMaxF, -kMaxF}.
    EXPECT_EQ(buffer->get_min_max_for_region(1000000, 2000000), (DecimatedSample{0.0f, 0.0f}));
}

TEST_F(BufferTest, SummaryForATimeRange) {
    std::vector<float> samples(48000, 0.0f);
    // 480 frames per point; each point reads the 256-frame summaries around it.
    samples[100] = 0.5f;
    samples[1300] = -0.5f;
    const auto buffer = test::make_buffer(collector, "e.wav", 48000, {samples});
    // 0.025 s at 48000 Hz is 1200 frames, and 100 points per second means 480 frames per point, so
    // 2.5 points' worth comes back as three points. The first holds the spike at 100 and the third
    // the one at 1300. The middle point, frames 480 to 959, reads summaries that reach neither
    // spike.
    const auto points = buffer->get_decimated_data_for_region(0.0, 0.025, 100.0);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (DecimatedSample{0.0f, 0.5f}));
    EXPECT_EQ(points[1], (DecimatedSample{0.0f, 0.0f}));
    EXPECT_EQ(points[2], (DecimatedSample{-0.5f, 0.0f}));
    // An end before the start, or a NaN point rate, gives no points at all.
    EXPECT_TRUE(buffer->get_decimated_data_for_region(1.0, 0.0, 100.0).empty());
    EXPECT_TRUE(buffer->get_decimated_data_for_region(0.0, 1.0, std::nan("")).empty());
}

TEST_F(BufferTest, FillChannelGrowsTheBufferAndRebuildsSummaries) {
    ChunkedLpcmBuffer cache(collector, AudioBufferId(std::string(kMasterCacheId)), 1, 48000, 0);
    std::vector<float> block(256, 0.75f);
    // The 256-frame write begins 100 frames before the end of chunk 0: 100 frames go into chunk 0
    // and 156 into a new chunk 1. fill_channel returns the indexes of both chunks and grows the
    // length to kChunkFrames + 156.
    const auto touched = cache.fill_channel(0, kChunkFrames - 100, block);
    EXPECT_EQ(touched, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(cache.len(), kChunkFrames + 156);
    EXPECT_EQ(cache.number_of_chunks(), 2u);
    EXPECT_EQ(cache.get_sample(0, kChunkFrames - 101), 0.0f);
    EXPECT_EQ(cache.get_sample(0, kChunkFrames + 155), 0.75f);
    // The summaries for every touched chunk are rebuilt before the whole-range query, which takes
    // the summary path. The zero line there comes from the untouched start of chunk 0.
    for (const std::size_t index : touched)
        cache.generate_decimated_data(index);
    EXPECT_EQ(cache.get_min_max_for_region(0, 2 * kChunkFrames), (DecimatedSample{0.0f, 0.75f}));
}

TEST_F(BufferTest, ChunkHeldByAReaderIsNotChanged) {
    ChunkedLpcmBuffer cache(collector, AudioBufferId("x"), 1, 48000, 0);
    cache.fill_channel(0, 0, std::vector<float>(10, 0.25f));
    ChunkedLpcmBuffer::Reader reader(cache);
    // The first read through the Reader pins chunk 0. A later fill therefore goes into a copy of
    // the chunk instead of changing the one the reader holds.
    EXPECT_EQ(reader.get(0, 0), 0.25f);  // pins chunk 0
    cache.fill_channel(0, 0, std::vector<float>(10, -0.25f));
    EXPECT_EQ(reader.get(0, 1), 0.25f);         // the reader still sees its chunk
    EXPECT_EQ(cache.get_sample(0, 1), -0.25f);  // new readers see the copy
}

TEST(AudioBufferId, ComparesAsPaths) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Equal ids treat repeated slashes, a trailing slash and "." parts as the same path. Relative
    // and absolute paths differ, case matters, and a leading "./" is not dropped.
    const Case cases[] = {
        {"/music/a.wav", "/music//a.wav", true},
        {"/music/a.wav", "/music/a.wav/", true},
        {"/music/./a.wav", "/music/a.wav", true},
        {"music/a.wav", "/music/a.wav", false},
        {"/music/a.wav", "/music/A.wav", false},
        {"cache:///master", "cache:/master", true},
        {"./a.wav", "a.wav", false},
    };
    for (const Case& c : cases) {
        const AudioBufferId a{std::string(c.a)};
        const AudioBufferId b{std::string(c.b)};
        EXPECT_EQ(a == b, c.same) << c.a << " vs " << c.b;
        if (c.same) {
            // Ids that compare equal must also hash alike, or a lookup by hash would miss them.
            EXPECT_EQ(AudioBufferIdHash{}(a), AudioBufferIdHash{}(b));
        }
    }
    // debug_string wraps the id in quotes and puts a backslash before each quote inside it.
    EXPECT_EQ(AudioBufferId("/a \"b\".wav").debug_string(), "AudioBufferId(\"/a \\\"b\\\".wav\")");
}

TEST(Collector, FreesOnlyWhenAskedAndFollowsCascades) {
    Collector collector;
    auto chunk = make_shared_object<LpcmDataChunk>(collector, std::vector<std::vector<float>>{});
    // The buffer holds the chunk after set, so releasing the test's own handle to the chunk
    // retires nothing. Only releasing the buffer retires it, and freeing the buffer then retires
    // the chunk it held.
    auto buffer = make_shared_object<ChunkedLpcmBuffer>(collector, collector, AudioBufferId("y"), 1,
                                                        1, kChunkFrames);
    buffer->set(0, chunk);
    chunk.reset();
    EXPECT_FALSE(collector.has_retired());
    buffer.reset();
    EXPECT_TRUE(collector.has_retired());
    // A single free_retired call frees both objects, so a cascade is finished in one call instead
    // of one object per call.
    EXPECT_EQ(collector.free_retired(), 2u);  // the buffer, then the chunk it released
    EXPECT_FALSE(collector.has_retired());
}

}  // namespace
}  // namespace tolvik
