// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "codec/file_decoder.h"
#include "codec/mp3_reader.h"
#include "codec/wav_reader.h"
#include "media_fixture.h"
#include "playback/region_envelope.h"

namespace tolvik {
namespace {

using test::run_tool;
using test::Update;

// Little-endian raw sample bytes.
template <class T>
void append_le(std::vector<unsigned char>& out, T value, int bytes = sizeof(T)) {
    // Going through int64_t before uint64_t sign-extends negative integers, so the low bytes
    // written below are their two's complement; for example -5 with bytes = 3 gives FB FF FF.
    auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    if constexpr (std::is_same_v<T, float>) {
        std::uint32_t f = 0;
        // For float the integer conversion above is meaningless, so the IEEE bit pattern is copied
        // out instead and replaces it.
        std::memcpy(&f, &value, 4);
        bits = f;
    }
    // Writes only the lowest `bytes` bytes, least significant first, which lets a 24-bit sample be
    // stored from a wider integer.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((bits >> (8 * i)) & 0xFF));
}

TEST(Import, AWavMadeBySoxPlaysThroughTheCInterface) {
    test::TempDir dir;
    const std::string path = dir / "tone.wav";
    // 40000 stereo frames: three chunks, the last holding 7232 frames.
    run_tool("sox", "-r 44100 -n -c 2 -b 16 " + path + " synth 40000s sine 440 sine 660 vol 0.8");
    const std::string raw = dir / "tone.raw";
    // A raw signed 16-bit copy of the same file is the reference the engine's decoded samples are
    // compared against.
    run_tool("sox", path + " -t s16 " + raw);
    const auto bytes = test::read_bytes(raw);
    // Four bytes per frame: two channels of two bytes each.
    ASSERT_EQ(bytes.size(), 40000u * 4);
    auto sample = [&](std::size_t frame, int channel) {
        std::int16_t v = 0;
        // Samples are interleaved, so the byte offset is (frame * 2 + channel) * 2.
        std::memcpy(&v, &bytes[(frame * 2 + static_cast<std::size_t>(channel)) * 2], 2);
        // Dividing by 32767 is the same divisor the WAV reader uses, which the format test below
        // pins, so decoded samples can be compared exactly.
        return static_cast<float>(static_cast<double>(v) / 32767.0);
    };

    auto engine = test::make_engine();
    // Block size 256 at 44100 Hz, with no effect process callback, unlike the latency tests.
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, 44100.0);
    // Drains the updates from preparing, so the polls below see only the import's updates.
    test::poll(engine.get());
    tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());
    // Update type 4 ends an import; type 2 comes first with the length in seconds, and one type 3
    // arrives per decoded chunk.
    const auto seen = test::poll_until(engine.get(), 4);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().type, 2u);
    EXPECT_EQ(seen.front().first, path);
    // 40000 frames at 44100 Hz is about 0.907 seconds.
    EXPECT_DOUBLE_EQ(seen.front().second_number, 40000.0 / 44100.0);
    // With chunks of 16384 frames, 40000 frames make two full chunks and a third of 40000 - 32768
    // = 7232.
    EXPECT_EQ(test::count_of(seen, 3), 3u);
    EXPECT_EQ(seen.back().first, path);
    const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(path));
    ASSERT_TRUE(buffer);
    // Exact equality: the last frame's right channel must be the file's sample divided by 32767.
    EXPECT_EQ(buffer->get_sample(1, 39999), sample(39999, 1));
    // Frame 40000 is one past the end and reads as silence rather than failing.
    EXPECT_EQ(buffer->get_sample(0, 40000), 0.0f);

    // A second import of a registered path answers at once, without decoding: its
    // length, and that it is read whole.
    tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());
    // A plain poll with no waiting is enough, because a registered path answers at once.
    const auto again = test::poll(engine.get());
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].type, 2u);
    // No type 3 updates come between the length and the finish, because nothing is decoded again.
    EXPECT_EQ(again[1].type, 4u);
    EXPECT_EQ(again[1].first, path);

    // Track 0 plays frames 100... from 4416 frames on, with fades and a gain.
    const double rate = 44100.0, start = 4416 / rate, stop = 30000 / rate, fade = 2000 / rate;
    test::send_sequence(engine.get(), 1, {{0, path, 100 / rate, start, stop, fade, fade}});
    tolvik_audio_engine_set_output_gain_at_index(engine.get(), 0, 0.75f);
    // The gain is read back and used as the expected factor, so the check uses the value the
    // engine actually holds.
    const float gain = tolvik_audio_engine_get_output_gain_at_index(engine.get(), 0);
    tolvik_audio_engine_start_playback(engine.get());
    test::DeviceBlock device(0, 2, 256);
    std::vector<std::vector<float>> out(2);
    // 32000 / 256 = 125 blocks, or 32000 frames, which runs past the region's stop at 30000.
    for (std::size_t block = 0; block < 32000 / 256; ++block) {
        device.process(engine.get());
        for (int c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), device.out[c].begin(), device.out[c].end());
    }
    for (std::size_t i = 0; i < out[0].size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < 2; ++c) {
            // Outside the region the output must be exact silence.
            if (i < 4416 || i > 30000) {
                ASSERT_EQ(out[c][i], 0.0f) << i;
            } else if (i >= 4416 + 32) {
                const auto envelope = static_cast<float>(
                    RegionEnvelope::calculate_gain_at(t, start, stop, start + fade, stop - fade));
                // Output frame i plays source frame i - 4416 + 100; for example, frame 5000 plays
                // source frame 684.
                ASSERT_NEAR(out[c][i], sample(i - 4416 + 100, c) * envelope * gain, 1e-6) << i;
            }
        }
    }
}

// Long files are decoded in two halves at once: every chunk arrives once, the
// import finishes after the last one, and the samples are the file's.
TEST(Import, LongFilesArriveWholeAndInPlace) {
    test::TempDir dir;
    const std::string wav = dir / "long.wav";
    // 20 chunks and a part: the halves meet in the middle of the file.
    run_tool("sox", "-r 44100 -n -c 2 -b 16 " + wav + " synth 340000s sine 300 sine 500 vol 0.5");
    const std::string mp3 = dir / "long.mp3";
    run_tool("lame", "--quiet -b 128 " + wav + " " + mp3);
    // Without the LAME/Info tag the decoder knows the length only from scanning.
    const std::string untagged = dir / "untagged.mp3";
    // With -t, lame writes no tag, so the length must come from scanning the stream.
    run_tool("lame", "--quiet -t -b 128 " + wav + " " + untagged);
    auto engine = test::make_engine();
    for (const std::string& path : {wav, mp3, untagged}) {
        SCOPED_TRACE(path);
        tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());
        const auto seen = test::poll_until(engine.get(), 4);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().first, path);
        EXPECT_EQ(test::count_of(seen, 3), 21u);
        const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(path));
        ASSERT_TRUE(buffer);
        const std::size_t length = buffer->len();
        // The WAV and the tagged MP3 must hold at least every source frame.
        ASSERT_GE(length, 340000u);
        ASSERT_LT(length,
                  340000u + 3000u);  // an untagged MP3 keeps the encoder's delay and padding
        // Each of the 21 chunks must be marked as filled, whichever half decoded it.
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_TRUE(buffer->has_data(k)) << k;

        // A fresh decoder reads the file straight through from frame 0 and serves as the
        // reference.
        const auto decoder = open_file_decoder(path);
        // Even for the untagged MP3, the import's length must match a standalone decoder's length.
        ASSERT_EQ(decoder->length(), length);
        std::vector<float> whole(length * 2, 0.0f);
        decoder->read(0, whole);
        // An MP3 half that starts mid-file is decoded from a seek point, which may
        // change the last bits of its first samples.
        const float tolerance = path == wav ? 0.0f : 2e-3f;
        for (std::size_t frame = 0; frame < length; ++frame) {
            for (std::uint16_t c = 0; c < 2; ++c) {
                ASSERT_NEAR(buffer->get_sample(c, frame), whole[frame * 2 + c], tolerance) << frame;
            }
        }
    }
}

// One WAV sample format: four raw values written as two stereo frames, and the floats they must
// decode to.
struct WavCase {
    const char* name;
    // The output file type passed to sox.
    const char* sox_type;  // "wav" writes the extensible header above 16 bits, "wavpcm" never
    // Passed to sox's -e option.
    const char* encoding;
    // Bits per sample; also the number of bytes written per value, divided by 8.
    int bits;
    std::vector<double> file_values;  // as stored (8-bit: unsigned)
    // Interleaved L R L R, in file order.
    std::vector<float> expected;
};

TEST(Import, WavSampleFormatsReadWithTheirDivisors) {
    // Integer formats divide by their largest positive value, so the most negative value lands
    // just below -1; u8 first subtracts 128, so 255 gives 127 / 127 = 1. At 32 bits, float
    // precision cannot tell 2^31 - 1 from 2^31, so those results are written with 2^31.
    const std::vector<WavCase> cases = {
        {"u8",
         "wav",
         "unsigned-integer",
         8,
         {255, 0, 128, 192},
         {1.0f, -128.0f / 127, 0.0f, 64.0f / 127}},
        {"s16",
         "wav",
         "signed-integer",
         16,
         {32767, -32768, 0, 1000},
         {1.0f, static_cast<float>(-32768.0 / 32767), 0.0f, static_cast<float>(1000.0 / 32767)}},
        {"s24 extensible",
         "wav",
         "signed-integer",
         24,
         {8388607, -8388608, 1, -5},
         {1.0f, static_cast<float>(-8388608.0 / 8388607), static_cast<float>(1.0 / 8388607),
          static_cast<float>(-5.0 / 8388607)}},
        {"s24 plain",
         "wavpcm",
         "signed-integer",
         24,
         {8388607, -8388608, 1, -5},
         {1.0f, static_cast<float>(-8388608.0 / 8388607), static_cast<float>(1.0 / 8388607),
          static_cast<float>(-5.0 / 8388607)}},
        {"s32",
         "wav",
         "signed-integer",
         32,
         {2147483647, -2147483648.0, 65536, 0},
         {1.0f, -1.0f, static_cast<float>(65536.0 / 2147483648.0), 0.0f}},
        {"f32",
         "wav",
         "floating-point",
         32,
         {0.25, -0.5, 1.0, -0.125},
         {0.25f, -0.5f, 1.0f, -0.125f}},
    };
    test::TempDir dir;
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> raw;
        for (double v : c.file_values) {
            if (std::strcmp(c.encoding, "floating-point") == 0)
                append_le(raw, static_cast<float>(v));
            else
                append_le(raw, static_cast<std::int64_t>(v), c.bits / 8);
        }
        const std::string raw_path = dir / "in.raw";
        // The case index makes each file name unique, and the upper-case extension must still open
        // as a WAV.
        const std::string path =
            dir / (std::string("case-") + std::to_string(&c - cases.data()) + ".WAV");
        test::write_bytes(raw_path, raw);
        // Two channels, two frames.
        run_tool("sox", "-t raw -r 8000 -c 2 -e " + std::string(c.encoding) + " -b " +
                            std::to_string(c.bits) + " " + raw_path + " -t " + c.sox_type + " " +
                            path);
        const auto decoder = open_file_decoder(path);
        ASSERT_EQ(decoder->channel_count(), 2);
        ASSERT_EQ(decoder->sample_rate(), 8000u);
        // Four values over two channels make two frames.
        ASSERT_EQ(decoder->length(), 2u);
        std::vector<float> out(4, 0.0f);
        decoder->read(0, out);
        EXPECT_EQ(out, c.expected);
        std::vector<float> second(2, 0.0f);
        // Two floats from frame 1 are one stereo frame, so second[1] is that frame's right
        // channel, expected[3].
        decoder->read(1, second);  // a seek to frame 1
        EXPECT_EQ(second[1], c.expected[3]);
    }
}

TEST(Import, Mp3LengthIsExactAndSeeksLandOnTheSample) {
    test::TempDir dir;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string wav = dir / "src.wav";
        const std::string mp3 = dir / "src.mp3";
        run_tool("sox", "-r 44100 -n -c " + std::to_string(channels) + " -b 16 " + wav +
                            " synth 100000s sine 300 sine 500 vol 0.5");
        run_tool("lame", "--quiet -b 128 " + wav + " " + mp3);
        const auto decoder = open_file_decoder(mp3);
        ASSERT_EQ(decoder->channel_count(), channels);
        EXPECT_EQ(decoder->sample_rate(), 44100u);
        // With the LAME tag, the length is exactly the source's 100000 frames.
        EXPECT_EQ(decoder->length(), 100000u);
        std::vector<float> whole(100000u * static_cast<std::size_t>(channels), 0.0f);
        decoder->read(0, whole);
        // The seek targets include frame 1 and frames that do not fall on a round boundary.
        for (std::size_t first : {std::size_t{16384}, std::size_t{77777}, std::size_t{1}}) {
            std::vector<float> part(1000u * static_cast<std::size_t>(channels), 0.0f);
            decoder->read(first, part);
            for (std::size_t i = 0; i < part.size(); ++i) {
                // Decoding restarts at the seek point, so the first samples may differ in
                // the last bits; one sample off would differ by about 0.02.
                ASSERT_NEAR(part[i], whole[first * static_cast<std::size_t>(channels) + i], 2e-3)
                    << first << " " << i;
            }
        }
        // The decoded audio is the tone, not silence or noise.
        double energy = 0.0;
        for (float s : whole)
            energy += static_cast<double>(s) * s;
        // The mean square must clear a floor that silence or a near-silent decode would not reach.
        EXPECT_GT(energy / static_cast<double>(whole.size()), 0.05);
    }
}

// Builds a 44-byte PCM header for 16-bit samples at 8000 Hz; data_size is written as given and
// does not have to match the bytes that follow.
std::vector<unsigned char> wav_header(std::uint16_t channels, std::uint32_t data_size) {
    std::vector<unsigned char> h;
    h.reserve(64);
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i)
            h.push_back(static_cast<unsigned char>(s[i]));
    };
    text("RIFF");
    // The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
    // data.
    append_le<std::uint32_t>(h, 36 + data_size);
    text("WAVE");
    text("fmt ");
    append_le<std::uint32_t>(h, 16);
    // Format tag 1, integer PCM.
    append_le<std::uint16_t>(h, 1);
    append_le<std::uint16_t>(h, channels);
    append_le<std::uint32_t>(h, 8000);
    // Byte rate and, below it, block align, both derived from two bytes per sample; with zero
    // channels both become 0.
    append_le<std::uint32_t>(h, 8000u * channels * 2);
    append_le<std::uint16_t>(h, static_cast<std::uint16_t>(channels * 2));
    append_le<std::uint16_t>(h, 16);
    text("data");
    append_le<std::uint32_t>(h, data_size);
    return h;
}

TEST(Import, BadFilesFailWithAMessage) {
    test::TempDir dir;
    const std::string good = dir / "good.wav";
    run_tool("sox", "-n -r 8000 -c 1 -b 16 " + good + " synth 0.5 sine 300");
    const std::string good_mp3 = dir / "good.mp3";
    run_tool("lame", "--quiet " + good + " " + good_mp3);
    const auto wav = test::read_bytes(good);
    const auto mp3 = test::read_bytes(good_mp3);
    std::vector<unsigned char> noise(5000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 7919u) >> 3);
    auto corrupt_wav = wav;
    // Offset 8 holds the "WAVE" form type, so the RIFF header no longer names a WAV.
    std::memcpy(corrupt_wav.data() + 8, "WAVX", 4);
    auto zero_channels = wav_header(0, 4);
    // Four zero bytes after the header match its data size of 4.
    zero_channels.resize(zero_channels.size() + 4, 0);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string error;  // empty: any message
    };
    // The files named .flac and with no extension hold valid WAV bytes, yet must be rejected as
    // unsupported: the format comes from the extension, not the contents.
    const std::vector<Case> cases = {
        {"truncated.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 30), ""},
        {"corrupt.wav", corrupt_wav, ""},
        {"noise.wav", noise, ""},
        {"zero-channels.wav", zero_channels, ""},
        {"empty.wav", {}, ""},
        {"noise.mp3", noise, "failed to create MP3 decoder"},
        {"truncated.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 20),
         "failed to create MP3 decoder"},
        {"empty.mp3", {}, "failed to create MP3 decoder"},
        {"tone.flac", wav, "unsupported format"},
        {"no-extension", wav, "unsupported format"},
    };
    auto engine = test::make_engine();
    for (const Case& c : cases)
        test::write_bytes(dir / c.name, c.bytes);
    // A directory whose name looks like a WAV file.
    std::filesystem::create_directory(dir / "folder.wav");
    std::vector<std::string> paths;
    for (const Case& c : cases)
        paths.push_back(dir / c.name);
    paths.push_back(dir / "folder.wav");
    paths.push_back(dir / "missing.mp3");
    // All requests are queued before any update is read.
    for (const std::string& path : paths)
        tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());

    std::vector<Update> failures;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (failures.size() < paths.size() && std::chrono::steady_clock::now() < deadline) {
        for (const Update& u : test::poll(engine.get())) {
            // Any update other than a failure (type 5) fails the test.
            EXPECT_EQ(u.type, 5u) << u.first;
            if (u.type == 5)
                failures.push_back(u);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(failures.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(failures[i].first, paths[i]);  // one request at a time, in order
        EXPECT_FALSE(failures[i].second.empty()) << paths[i];
        // Only the written cases have an expected message; the directory and the missing file only
        // need a non-empty one.
        if (i < cases.size() && !cases[i].error.empty()) {
            EXPECT_EQ(failures[i].second, cases[i].error);
        }
    }
}

// Files other programs leave behind: sizes a crashed recorder never wrote, a data
// size beyond the file, 64-bit-size WAVs from broadcast recorders and ffmpeg.
TEST(Import, WavFilesWithUnusualSizesReadEverySampleThatIsThere) {
    test::TempDir dir;
    std::vector<unsigned char> samples;
    // Sample k is stored as k * 100, so it decodes to k * 100 / 32767.
    for (int i = 0; i < 101; ++i)
        append_le<std::int16_t>(samples, static_cast<std::int16_t>(i * 100));
    const auto with_samples = [&](std::vector<unsigned char> header) {
        header.insert(header.end(), samples.begin(), samples.end());
        return header;
    };
    auto never_finished =
        with_samples(wav_header(2, 0));             // 101 samples: 50 stereo frames and a half
    // Bytes 4 to 7 hold the RIFF size.
    std::fill_n(never_finished.begin() + 4, 4, 0);  // the RIFF size too
    test::write_bytes(dir / "crashed.wav", never_finished);
    // The header claims 1000000 data bytes, but only 202 follow.
    test::write_bytes(dir / "long-header.wav", with_samples(wav_header(1, 1000000)));
    const std::string plain = dir / "plain.wav";
    // A correct mono file of 101 frames, used as ffmpeg's input.
    test::write_bytes(plain, with_samples(wav_header(1, 202)));
    run_tool("ffmpeg", "-loglevel error -i " + plain + " -rf64 always " + (dir / "rf64.wav"));
    run_tool("ffmpeg", "-loglevel error -i " + plain + " -f w64 " + (dir / "wave64.wav"));
    // The same Wave64 file under its own extension, so both names must open it.
    std::filesystem::copy_file(dir / "wave64.wav", dir / "wave64.w64");

    struct Case {
        const char* name;
        std::size_t frames;  // as ffmpeg reads them
        std::uint16_t channels;
    };
    // ffmpeg pads Wave64 data to 8 bytes: three frames of silence.
    const std::vector<Case> cases = {{"crashed.wav", 50, 2},
                                     {"long-header.wav", 101, 1},
                                     {"rf64.wav", 101, 1},
                                     {"wave64.wav", 104, 1},
                                     {"wave64.w64", 104, 1}};
    auto engine = test::make_engine();
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        tolvik_audio_engine_create_buffer_from_file(engine.get(), path.c_str());
        const auto seen = test::poll_until(engine.get(), 4);
        // The first update must be the length; otherwise the failure message is printed.
        ASSERT_EQ(seen.front().type, 2u) << c.name << ": " << seen.front().second;
        // The length is in seconds; for example, 50 frames at 8000 Hz is 0.00625.
        EXPECT_EQ(seen.front().second_number, static_cast<double>(c.frames) / 8000.0) << c.name;
        const auto buffer = engine->engine.get_lpcm_data(AudioBufferId(path));
        ASSERT_EQ(buffer->channel_count(), c.channels) << c.name;
        // The last sample of the last whole frame that was written.
        const std::size_t last =
            std::min<std::size_t>(c.frames * c.channels, 101 / c.channels * c.channels) - 1;
        EXPECT_FLOAT_EQ(
            buffer->get_sample(static_cast<std::uint16_t>(last % c.channels), last / c.channels),
            static_cast<float>(last * 100) / 32767.0f)
            << c.name;
    }

    // Sizes of 0 and not one frame after them: nothing to make a clip of.
    test::write_bytes(dir / "nothing.wav", wav_header(2, 0));
    // A header with a data size of 0 and no bytes after it.
    const std::string nothing = dir / "nothing.wav";
    tolvik_audio_engine_create_buffer_from_file(engine.get(), nothing.c_str());
    // Waits for the failure (type 5) instead of the finish.
    const auto failed = test::poll_until(engine.get(), 5);
    EXPECT_EQ(failed.back().first, nothing);
    EXPECT_EQ(failed.back().second, "the file holds no audio");
}

}  // namespace
}  // namespace tolvik
