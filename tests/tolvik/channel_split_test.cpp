// SPDX-License-Identifier: GPL-3.0-or-later
// A poly WAV split into one mono file per channel, through the C interface.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "media_fixture.h"

namespace tolvik {
namespace {

// What a split answered, its strings copied and released.
struct Answer {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::string error;
};

std::string take(char* owned) {
    std::string text = owned != nullptr ? owned : "";
    tolvik_c_string_release(owned);
    return text;
}

// Splits `source` into `folder`; `stop_at` stops it once that fraction is written.
Answer split(const std::string& source, const std::string& folder, double stop_at = 2.0) {
    const auto told = [](void* context, double fraction) {
        return fraction < *static_cast<double*>(context);
    };
    TolvikChannelSplit* done =
        tolvik_split_wav_file_channels(source.c_str(), folder.c_str(), told, &stop_at);
    EXPECT_NE(done, nullptr);
    Answer answer;
    for (std::size_t i = 0; i < tolvik_channel_split_get_count(done); ++i) {
        answer.paths.push_back(take(tolvik_channel_split_copy_path_at_index(done, i)));
        answer.names.push_back(take(tolvik_channel_split_copy_track_name_at_index(done, i)));
    }
    EXPECT_EQ(tolvik_channel_split_copy_path_at_index(done, answer.paths.size()), nullptr);
    answer.error = take(tolvik_channel_split_copy_error(done));
    tolvik_channel_split_release(done);
    return answer;
}

// Sample `frame` of `channel` as a 32-bit integer: a level of the channel's own
// with a ripple, so that a channel, or frames, out of place show. Its low 16 bits
// are zero, so that a 16-bit file holds it exactly.
int level_of(int channel, sf_count_t frame) {
    return ((channel + 1) * 1000 + static_cast<int>(frame % 97)) << 16;
}

// A file of `channels` channels holding level_of, as integers or as floats.
void write_poly(const std::string& path, int format, int channels, sf_count_t frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<int> integers;
    std::vector<float> floats;
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            integers.push_back(level_of(channel, frame));
            floats.push_back(static_cast<float>(level_of(channel, frame)) / 2147483648.0f);
        }
    }
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
        sf_writef_float(file, floats.data(), frames);
    else
        sf_writef_int(file, integers.data(), frames);
    sf_close(file);
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// `path` is a mono file of the rate and sample format written, a plain WAV,
// holding exactly `frames` frames of `channel`.
void expect_holds_channel(const std::string& path, int format, int channel, sf_count_t frames) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << path;
    // RF64 that stayed a WAV: a header any reader knows.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, format & SF_FORMAT_SUBMASK);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
    const auto head = test::read_bytes(path);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "RIFF");
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    ASSERT_EQ(info.frames, frames);
    std::vector<int> integers(static_cast<std::size_t>(frames));
    std::vector<float> floats(static_cast<std::size_t>(frames));
    const bool floating = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    if (floating)
        sf_readf_float(file, floats.data(), frames);
    else
        sf_readf_int(file, integers.data(), frames);
    sf_close(file);
    int wrong = 0;
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        const int expected = level_of(channel, frame);
        wrong += floating ? floats[frame] != static_cast<float>(expected) / 2147483648.0f
                          : integers[frame] != expected;
    }
    EXPECT_EQ(wrong, 0) << "channel " << channel + 1;
}

struct Poly {
    const char* what;
    int format;
    int channels;
};

class PolySplit : public testing::TestWithParam<Poly> {};

// Each channel becomes a mono file of the same rate and sample format that holds
// exactly that channel, a plain WAV, named after the file and the channel.
TEST_P(PolySplit, EachChannelBecomesAMonoFileHoldingExactlyIt) {
    const Poly poly = GetParam();
    test::TempDir dir;
    const std::string source = dir / "Zoom F6.wav";
    // More than one block of the splitter's reading.
    constexpr sf_count_t kFrames = 20000;
    write_poly(source, poly.format, poly.channels, kFrames);
    EXPECT_EQ(tolvik_wav_file_channel_count(source.c_str()), poly.channels);

    const Answer answer = split(source, dir / "split");
    EXPECT_EQ(answer.error, "");
    ASSERT_EQ(answer.paths.size(), static_cast<std::size_t>(poly.channels));
    for (int channel = 0; channel < poly.channels; ++channel) {
        const std::string n = std::to_string(channel + 1);
        EXPECT_EQ(answer.names[channel], "Zoom F6 ch " + n);
        EXPECT_EQ(answer.paths[channel], dir / ("split/Zoom F6 ch " + n + ".wav"));
        expect_holds_channel(answer.paths[channel], poly.format, channel, kFrames);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PolySplit,
                         testing::Values(Poly{"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3},
                                         Poly{"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 6},
                                         Poly{"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4},
                                         Poly{"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 8},
                                         Poly{"wave64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 3}),
                         [](const testing::TestParamInfo<Poly>& param) {
                             return param.param.what;
                         });

// A recorder that died mid-take leaves its header's sizes at 0 (and maybe half a
// frame at the end): every whole frame it wrote is split all the same.
TEST(ChannelSplitUnfinished, ATakeWhoseSizesWereNeverWrittenSplitsToItsEnd) {
    test::TempDir dir;
    const std::string source = dir / "dead battery.wav";
    constexpr sf_count_t kFrames = 20000;
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    write_poly(source, format, 4, kFrames);
    auto bytes = test::read_bytes(source);
    ASSERT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    std::fill(bytes.begin() + 4, bytes.begin() + 8, 0);    // RIFF size
    std::fill(bytes.begin() + 40, bytes.begin() + 44, 0);  // data size
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});            // a frame cut short
    test::write_bytes(source, bytes);
    EXPECT_EQ(tolvik_wav_file_channel_count(source.c_str()), 4);

    const Answer answer = split(source, dir / "split");
    EXPECT_EQ(answer.error, "");
    ASSERT_EQ(answer.paths.size(), 4u);
    for (int channel = 0; channel < 4; ++channel)
        expect_holds_channel(answer.paths[channel], format, channel, kFrames);
}

// A name already taken in the folder (another recording of that name) is left
// alone: the channel's file takes the next free one, its track the plain name.
TEST(ChannelSplitNames, ATakenNameGetsTheNextNumber) {
    test::TempDir dir;
    const std::string source = dir / "take.wav";
    write_poly(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 100);
    test::write_bytes(dir / "take ch 2.wav", {1, 2, 3});

    const Answer first = split(source, dir / "");
    ASSERT_EQ(first.paths.size(), 3u);
    EXPECT_EQ(first.paths[1], dir / "take ch 2 (2).wav");
    EXPECT_EQ(first.names[1], "take ch 2");
    EXPECT_EQ(test::read_bytes(dir / "take ch 2.wav"), (std::vector<unsigned char>{1, 2, 3}));

    const Answer again = split(source, dir / "");
    ASSERT_EQ(again.paths.size(), 3u);
    EXPECT_EQ(again.paths[0], dir / "take ch 1 (2).wav");
    EXPECT_EQ(again.paths[1], dir / "take ch 2 (3).wav");
    EXPECT_EQ(again.names, first.names);
}

// A split that cannot be made, or is stopped, says why (or nothing, stopped) and
// leaves no file behind.
TEST(ChannelSplitFailures, NothingIsLeftBehind) {
    test::TempDir dir;
    const std::string poly = dir / "poly.wav";
    // Three 16-bit channels of 40000 frames: each file grows past 64 kB.
    write_poly(poly, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 40000);
    const std::string not_audio = dir / "notes.wav";
    test::write_bytes(not_audio, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'j', 'u', 'n', 'k'});
    const auto before = files_in(dir / "");

    struct Case {
        const char* what;
        std::string source;
        std::string folder;
        double stop_at;
        bool fails;
    };
    const Case cases[] = {
        {"missing", dir / "gone.wav", dir / "", 2.0, true},
        {"not audio", not_audio, dir / "", 2.0, true},
        // A folder that cannot be made: a file stands where its parent would be.
        {"no folder", poly, dir / "notes.wav/split", 2.0, true},
        {"stopped", poly, dir / "", 0.2, false},
    };
    for (const Case& c : cases) {
        const Answer answer = split(c.source, c.folder, c.stop_at);
        EXPECT_TRUE(answer.paths.empty()) << c.what;
        EXPECT_EQ(answer.error.empty(), !c.fails) << c.what << ": " << answer.error;
        EXPECT_EQ(files_in(dir / ""), before) << c.what;
    }
    EXPECT_EQ(tolvik_wav_file_channel_count((dir / "gone.wav").c_str()), 0);
    EXPECT_EQ(tolvik_wav_file_channel_count(not_audio.c_str()), 0);

    // The disk fills up halfway through: files may grow to 64 kB and no further
    // (a limit on file sizes, which holds for root too).
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Answer full = split(poly, dir / "");
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, ignored);
    EXPECT_TRUE(full.paths.empty());
    EXPECT_NE(full.error.find("poly ch 1.wav' could not be written"), std::string::npos)
        << full.error;
    EXPECT_EQ(files_in(dir / ""), before);
}

TEST(ChannelSplitFailures, NullArgumentsGiveNeutralResults) {
    EXPECT_EQ(tolvik_wav_file_channel_count(nullptr), 0);
    EXPECT_EQ(tolvik_split_wav_file_channels(nullptr, "/tmp", nullptr, nullptr), nullptr);
    EXPECT_EQ(tolvik_split_wav_file_channels("/tmp/a.wav", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(tolvik_channel_split_get_count(nullptr), 0u);
    EXPECT_EQ(tolvik_channel_split_copy_path_at_index(nullptr, 0), nullptr);
    EXPECT_EQ(tolvik_channel_split_copy_track_name_at_index(nullptr, 0), nullptr);
    EXPECT_EQ(take(tolvik_channel_split_copy_error(nullptr)), "");
    tolvik_channel_split_release(nullptr);
}

}  // namespace
}  // namespace tolvik
