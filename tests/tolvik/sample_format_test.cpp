// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>

#include "buffer/chunked_lpcm_buffer.h"
#include "codec/file_decoder.h"
#include "codec/sample_conversion.h"
#include "codec/wav_writer.h"
#include "media_fixture.h"

namespace tolvik {
namespace {

// The integers of a WAV file at their own width, interleaved.
std::vector<int> read_integers(const std::string& path, int bits, SF_INFO& info) {
    // libsndfile expects the format field to be zero when a non-raw file is opened for reading, so
    // info is cleared first.
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr)
        return {};
    std::vector<int> samples(static_cast<std::size_t>(info.frames * info.channels));
    // sf_readf_int scales every sample to the full 32-bit range. Shifting right by 32 - bits
    // restores the file's own width and keeps the sign; a 16-bit 32767 is read as 32767 << 16 and
    // shifted back.
    sf_readf_int(file, samples.data(), info.frames);
    sf_close(file);
    for (int& sample : samples)
        sample >>= 32 - bits;
    return samples;
}

Shared<ChunkedLpcmBuffer> import(TolvikAudioEngine* engine, const std::string& path) {
    tolvik_audio_engine_create_buffer_from_file(engine, path.c_str());
    const auto seen = test::poll_until(engine, 4);
    // Waits for a message of type 4 and expects it to be the last one seen. The buffer is then
    // fetched by its path as id.
    EXPECT_FALSE(seen.empty() || seen.back().type != 4u) << path;
    return engine->engine.get_lpcm_data(AudioBufferId(path));
}

// A kilobyte-granular reading of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
std::size_t status_bytes(const std::string& key) {
    // Returns 0 when the file cannot be read or the key is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a starts-with test. The added colon keeps one key from matching a
        // longer one.
        if (line.rfind(key + ":", 0) == 0)
            return std::stoul(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

TEST(SampleFormat, EveryIntegerReadsAsTheQuotientAndIsWrittenBackUnchanged) {
    // Every 16-bit value is divided by 32767, so -32768 reads slightly below -1. Each one must
    // still convert back to itself.
    for (std::int32_t v = -32768; v <= 32767; ++v) {
        const auto sample = static_cast<std::int16_t>(v);
        const float read = int16_to_float(sample);
        ASSERT_EQ(read, static_cast<float>(static_cast<double>(v) / 32767.0)) << v;
        ASSERT_EQ(float_to_int16(read), sample) << v;
    }
    // All 2^24 values of 24 bits go through the same check with divisor 8388607.
    for (std::int32_t v = -8388608; v <= 8388607; ++v) {
        const float read = sample_to_float(pack24(v));
        ASSERT_EQ(unpack24(pack24(v)), v);
        ASSERT_EQ(read, static_cast<float>(static_cast<double>(v) / 8388607.0)) << v;
        ASSERT_EQ(float_to_int24(read), v) << v;
    }
}

// A chunk of integers reads, summarises and copies as the chunk of their floats would.
TEST(SampleFormat, IntegerChunksReadAndSummariseAsTheirFloats) {
    Collector collector;
    std::vector<std::vector<std::int16_t>> narrow(2, std::vector<std::int16_t>(kChunkFrames));
    std::vector<std::vector<Packed24>> wide(2, std::vector<Packed24>(kChunkFrames));
    std::vector<std::vector<float>> narrow_floats(2, std::vector<float>(kChunkFrames));
    std::vector<std::vector<float>> wide_floats(2, std::vector<float>(kChunkFrames));
    for (std::size_t c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < kChunkFrames; ++i) {
            // The 1.02 swing drives the sine past full scale, so the clamps produce both integer
            // extremes.
            const double x = std::sin(0.001 * static_cast<double>(i * (c + 1))) * 1.02;
            narrow[c][i] = static_cast<std::int16_t>(std::clamp(x * 32767.0, -32768.0, 32767.0));
            wide[c][i] =
                pack24(static_cast<std::int32_t>(std::clamp(x * 8388607.0, -8388608.0, 8388607.0)));
            narrow_floats[c][i] = int16_to_float(narrow[c][i]);
            wide_floats[c][i] = sample_to_float(wide[c][i]);
        }
    }
    struct Case {
        const char* name;
        LpcmDataChunk chunk;
        std::vector<std::vector<float>> floats;
        SampleFormat format;
    };
    // The float case holds the 16-bit readings as floats, so all three cases expect the same kind
    // of values.
    const Case cases[] = {
        {"16-bit", LpcmDataChunk(narrow), narrow_floats, SampleFormat::Int16},
        {"24-bit", LpcmDataChunk(wide), wide_floats, SampleFormat::Int24},
        {"float", LpcmDataChunk(narrow_floats), narrow_floats, SampleFormat::Float32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LpcmDataChunk as_floats(c.floats);
        EXPECT_EQ(c.chunk.format(), c.format);
        EXPECT_EQ(c.chunk.channel_count(), 2);
        EXPECT_EQ(c.chunk.size(), kChunkFrames);
        EXPECT_EQ(c.chunk.get(1, 9000), c.floats[1][9000]);
        // Channel 2 of a two-channel chunk and frame kChunkFrames are both out of range and read
        // as 0.
        EXPECT_EQ(c.chunk.get(2, 9000), 0.0f);
        EXPECT_EQ(c.chunk.get(0, kChunkFrames), 0.0f);
        // Prefilled with 7 to show that a read running past the chunk writes zeros: five samples,
        // then three zeros.
        std::vector<float> tail(8, 7.0f);
        c.chunk.read(1, kChunkFrames - 5, tail);
        EXPECT_EQ(tail,
                  (std::vector<float>{c.floats[1][kChunkFrames - 5], c.floats[1][kChunkFrames - 4],
                                      c.floats[1][kChunkFrames - 3], c.floats[1][kChunkFrames - 2],
                                      c.floats[1][kChunkFrames - 1], 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(c.chunk.float_channels(), c.floats);
        // Factors 64, 128 and so on, doubling up to kChunkFrames. Every level of the integer
        // chunk's summary must equal the float chunk's element for element.
        for (std::size_t factor = 64; factor <= kChunkFrames; factor *= 2) {
            const auto held = c.chunk.left_channel_decimated_samples().level(factor);
            const auto expected = as_floats.left_channel_decimated_samples().level(factor);
            ASSERT_TRUE(std::equal(held.begin(), held.end(), expected.begin(), expected.end()))
                << factor;
        }
        // The samples at their own width, plus a summary of a few percent.
        const std::size_t samples = 2 * kChunkFrames * bytes_per_sample(c.format);
        EXPECT_GE(c.chunk.held_bytes(), samples);
        EXPECT_LE(c.chunk.held_bytes(), samples + samples / 10);
    }

    // Writing floats into a buffer of integer chunks keeps the rest of the chunk.
    ChunkedLpcmBuffer buffer(collector, AudioBufferId("x"), 2, 44100, kChunkFrames);
    buffer.set(0, make_shared_object<LpcmDataChunk>(collector, wide));
    const float written[] = {0.125f};
    // One float written into an integer chunk turns the whole chunk to Float32. Every other
    // sample, in both channels, keeps its earlier float reading.
    buffer.fill_channel(0, 10, written);
    EXPECT_EQ(buffer.chunk(0)->format(), SampleFormat::Float32);
    EXPECT_EQ(buffer.get_sample(0, 10), 0.125f);
    EXPECT_EQ(buffer.get_sample(0, 11), wide_floats[0][11]);
    EXPECT_EQ(buffer.get_sample(1, 10), wide_floats[1][10]);
}

// Imports keep their file's format, and play exactly the floats the file reads as.
TEST(SampleFormat, ImportsAreHeldAtTheirOwnWidth) {
    struct Case {
        const char* name;
        const char* sox_encoding;  // of the WAV file made
        bool mp3;                  // the WAV encoded to MP3
        SampleFormat held;
        float tolerance;  // between the held samples and the file's floats
    };
    // 8-bit unsigned files are held as floats, not at their own width. The MP3, decoded, is held
    // as 16-bit, and its held samples must still equal the decoder's floats exactly.
    const Case cases[] = {
        {"16-bit", "-b 16 -e signed-integer", false, SampleFormat::Int16, 0.0f},
        {"24-bit", "-b 24 -e signed-integer", false, SampleFormat::Int24, 0.0f},
        {"float", "-b 32 -e floating-point", false, SampleFormat::Float32, 0.0f},
        {"8-bit", "-b 8 -e unsigned-integer", false, SampleFormat::Float32, 0.0f},
        {"mp3", "-b 16 -e signed-integer", true, SampleFormat::Int16, 0.0f},
    };
    test::TempDir dir;
    auto engine = test::make_engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = dir / (std::string(c.name) + ".wav");
        // Three chunks and a part of a fourth.
        test::run_tool("sox", "-r 44100 -n -c 2 " + std::string(c.sox_encoding) + " " + wav +
                                  " synth 60000s sine 300 sine 440 vol 0.9");
        const std::string path = c.mp3 ? dir / (std::string(c.name) + ".mp3") : wav;
        if (c.mp3)
            test::run_tool("lame", "--quiet -b 128 " + wav + " " + path);
        const auto buffer = import(engine.get(), path);
        ASSERT_TRUE(buffer);
        const auto decoder = open_file_decoder(path);
        ASSERT_EQ(buffer->len(), decoder->length());
        // The decoder reads two channels interleaved, so channel c of frame i is expected[2i + c].
        std::vector<float> expected(decoder->length() * 2, 0.0f);
        decoder->read(0, expected);
        for (std::size_t k = 0; k < buffer->number_of_chunks(); ++k)
            ASSERT_EQ(buffer->chunk(k)->format(), c.held) << k;
        std::vector<float> held(decoder->length());
        for (std::uint16_t channel = 0; channel < 2; ++channel) {
            buffer->get_region(channel, 0, held);
            for (std::size_t i = 0; i < held.size(); ++i) {
                if (c.tolerance == 0.0f)
                    ASSERT_EQ(held[i], expected[2 * i + channel]) << i;
                else
                    ASSERT_NEAR(held[i], expected[2 * i + channel], c.tolerance) << i;
            }
        }
        const std::size_t pcm =
            buffer->number_of_chunks() * kChunkFrames * 2 * bytes_per_sample(c.held);
        EXPECT_LE(buffer->held_bytes(), pcm + pcm / 10);
    }
}

// 16-bit sources come out of a 16-bit export as they went in, 24-bit sources out of
// a 24-bit WAV written from the samples the engine holds.
TEST(SampleFormat, SixteenAndTwentyFourBitSourcesRoundTripExactly) {
    test::TempDir dir;
    auto engine = test::make_engine();
    // No inputs, two outputs, at the source's rate.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, 44100.0);
    test::poll(engine.get());

    const std::string source16 = dir / "in16.wav";
    test::run_tool(
        "sox", "-r 44100 -n -c 2 -b 16 " + source16 + " synth 40000s sine 300 pinknoise vol 0.7");
    ASSERT_TRUE(import(engine.get(), source16));
    const double seconds = 40000.0 / 44100.0;
    // One clip plays the whole source from time 0, with no fades and no gain.
    test::send_sequence(engine.get(), 1, {{0, source16, 0.0, 0.0, seconds, 0.0, 0.0}});
    test::poll(engine.get());
    const std::string exported = dir / "out16.wav";
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    tolvik_audio_engine_export_to_file(engine.get(), exported.c_str(), false, 2, 44100, 256,
                                       nullptr, map);
    tolvik_plugin_substitution_map_release(map);
    // Waits for a message of type 9, whose text must be empty.
    const auto done = test::poll_until(engine.get(), 9);
    ASSERT_EQ(done.back().second, "");
    SF_INFO in_info{}, out_info{};
    const auto in = read_integers(source16, 16, in_info);
    const auto out = read_integers(exported, 16, out_info);
    // The export may run longer than the source; only the source's length is compared.
    ASSERT_GE(out.size(), in.size());
    // A clip starts and ends with a short gain ramp against clicks: those frames are
    // the mix's own.
    const std::size_t ramp = 2 * 64;
    const auto differ = std::mismatch(in.begin() + ramp, in.end() - ramp, out.begin() + ramp);
    EXPECT_EQ(differ.first, in.end() - ramp)
        << "first difference at sample " << (differ.first - in.begin()) << ": " << *differ.first
        << " written as " << *differ.second;

    const std::string source24 = dir / "in24.wav";
    test::run_tool(
        "sox", "-r 48000 -n -c 2 -b 24 " + source24 + " synth 40000s sine 300 pinknoise vol 0.99");
    const auto buffer = import(engine.get(), source24);
    ASSERT_TRUE(buffer);
    std::vector<float> left(buffer->len()), right(buffer->len());
    buffer->get_region(0, 0, left);
    buffer->get_region(1, 0, right);
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < left.size(); ++i)
        interleaved.insert(interleaved.end(), {left[i], right[i]});
    const std::string written = dir / "out24.wav";
    {
        WavWriter writer(written, 2, 48000, 24);
        writer.append(interleaved);
        writer.finish();
    }
    const auto in24 = read_integers(source24, 24, in_info);
    const auto out24 = read_integers(written, 24, out_info);
    // Every 24-bit integer must survive the path from file to held samples to file unchanged.
    EXPECT_EQ(in24, out24);
}

// What a short import adds to the process's resident memory at its peak.
TEST(SampleFormat, AOneMinuteImportAddsAtMostItsPcmSizeAndAQuarter) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are part of the resident size";
#endif
    test::TempDir dir;
    const std::string warm_up = dir / "warm-up.wav";
    const std::string minute = dir / "minute.wav";
    // The warm-up file is one second of two-channel 16-bit audio.
    test::run_tool("sox", "-r 44100 -n -c 2 -b 16 " + warm_up + " synth 1 sine 300");
    test::run_tool("sox", "-r 44100 -n -c 2 -b 16 " + minute + " synth 60 sine 300 vol 0.5");
    auto engine = test::make_engine();
    // The threads, libraries and first allocations of an import come before the count.
    ASSERT_TRUE(import(engine.get(), warm_up));

    const std::size_t before = status_bytes("VmRSS");
    {
        // Resets the high-water mark to the present resident size.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    ASSERT_TRUE(import(engine.get(), minute));
    const std::size_t peak = status_bytes("VmHWM");
    // 60 × 44100 × 2 × 2 = 10,584,000 bytes, so the limit is 13,230,000.
    const std::size_t pcm = 60 * 44100 * 2 * sizeof(std::int16_t);
    // std::min keeps the difference at zero instead of wrapping when peak is below before, which
    // also happens if status_bytes returned 0.
    EXPECT_LE(peak - std::min(peak, before), pcm + pcm / 4)
        << "before " << before << " peak " << peak;
}

}  // namespace
}  // namespace tolvik
