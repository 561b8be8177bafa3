// SPDX-License-Identifier: GPL-3.0-or-later
// A field recorder's poly WAV imported through the session: a track per channel,
// split off the main thread, against the real model and engine.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "c_text.h"
#include "effect_host.h"
#include "session.h"
#include "session_fixture.h"

namespace morvane::session::test {
namespace {

class NoEffects : public EffectHost {
public:
    void* LoadedEffect(std::uint64_t) const override { return nullptr; }
    EffectCopies MakeCopies(int, int, int) override { return {}; }
    void* LoadEffect(std::uint64_t, const std::string&, const std::vector<std::uint8_t>&, double,
                     int, int) override {
        return nullptr;
    }
    void EffectDropped(void*) override {}
    void PrepareForDevice(double, int, int) override {}
    void UnloadAllEffects() override {}
    bool AnyStateChanged() const override { return false; }
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> TakeChangedStates() override {
        return {};
    }
};

class Heard : public SessionListener {
public:
    void ImportPlaced(int track) override { placedOn.push_back(track); }
    void TracksAdded() override { ++tracksAdded; }
    void SplitFailed(const std::string&, const std::string& message) override {
        splitFailed.push_back(message);
    }
    std::vector<int> placedOn;
    int tracksAdded = 0;
    std::vector<std::string> splitFailed;
};

// A mono 16-bit WAV's samples, wherever its chunks put them.
std::vector<std::int16_t> Samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value =
                value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return value;
    };
    for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        if (bytes.compare(at, 4, "data") != 0)
            continue;
        std::vector<std::int16_t> samples(
            std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8) / 2);
        std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
        return samples;
    }
    return {};
}

// The frequency of a tone, by its upward zero crossings.
double Frequency(const std::vector<std::int16_t>& samples, double rate) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings * rate / static_cast<double>(samples.size());
}

class PolyImportTest : public SessionTest {
protected:
    void SetUp() override {
        if (std::system("command -v sox > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox makes the recorder's files (scripts/setup installs it)";
    }

    // A WAV of `seconds` at 44.1 kHz whose channel N is a sine of `tones[N - 1]` Hz.
    std::string Tones(const std::string& name, const std::vector<int>& tones, int seconds = 2) {
        const std::string path = folder + "/" + name;
        std::string command = "sox -n -r 44100 -b 16 -c " + std::to_string(tones.size()) + " '" +
                              path + "' synth " + std::to_string(seconds);
        for (const int tone : tones)
            command += " sine " + std::to_string(tone);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    bool PollUntil(const std::function<bool()>& done) {
        return PollSessionUntil(session, heard, done, 30);
    }

    std::uint64_t Tracks() { return dovren_controller_get_number_of_tracks(controller.get()); }

    std::string SourceAt(std::uint64_t index) {
        const std::uint64_t clip =
            dovren_controller_get_clip_id_at_index(controller.get(), Track(index), 0);
        return TakeModelString(dovren_clip_get_source_audio_id(controller.get(), clip));
    }

    NoEffects noEffects;
    Heard heard;
    Session session{*controller, *engine, noEffects};
    std::string channels = folder + "/channels";
};

// Dropped on a track, a six-channel take becomes six new tracks named after the
// file and the channel, each holding its own channel, all at the one start; one
// undo takes all six away.
TEST_F(PolyImportTest, APolyFileBecomesATrackPerChannel) {
    const std::vector<int> tones{200, 300, 400, 500, 600, 700};
    const std::string zoom = Tones("zoom.wav", tones);
    EXPECT_EQ(PolyChannelCount(zoom), 6u);
    const std::uint64_t before = Tracks();
    ASSERT_TRUE(session.Import(zoom, 0, 3.0, channels));
    EXPECT_TRUE(session.ReadingAudio());
    ASSERT_TRUE(PollUntil([&] { return heard.tracksAdded == 1 && !session.ReadingAudio(); }));
    EXPECT_TRUE(heard.placedOn.empty());
    EXPECT_TRUE(heard.splitFailed.empty());

    ASSERT_EQ(Tracks(), before + 6);
    for (std::size_t n = 1; n <= 6; ++n) {
        const std::uint64_t at = before + n - 1;
        EXPECT_EQ(TrackAt(at), "zoom ch " + std::to_string(n) + " 3.000000-5.000000");
        const std::string source = SourceAt(at);
        EXPECT_EQ(source, channels + "/zoom ch " + std::to_string(n) + ".wav");
        EXPECT_NEAR(Frequency(Samples(source), 44100.0), tones[n - 1], 2.0) << source;
    }

    EXPECT_TRUE(session.Undo());
    EXPECT_EQ(Tracks(), before);
}

// Several poly files dropped together with a mono one: each splits, and every
// channel and the mono file go onto new tracks, in the order dropped, at one
// start and in one undo step.
TEST_F(PolyImportTest, PolyFilesDroppedTogetherLandInOneStep) {
    const std::string a = Tones("a.wav", {200, 300, 400}, 1);
    const std::string host = WriteLevelWav("host.wav", 44100, 0.5);
    const std::string b = Tones("b.wav", {500, 600, 700, 800}, 1);
    const std::uint64_t before = Tracks();
    ASSERT_TRUE(session.ImportOntoNewTracks({a, host, b}, 1.5, channels));
    ASSERT_TRUE(PollUntil([&] { return heard.tracksAdded == 1 && !session.ReadingAudio(); }));
    std::vector<std::string> placed;
    for (std::uint64_t i = before; i < Tracks(); ++i)
        placed.push_back(TrackAt(i));
    const std::vector<std::string> expected{"a ch 1 1.500000-2.500000", "a ch 2 1.500000-2.500000",
                                            "a ch 3 1.500000-2.500000", "host 1.500000-2.500000",
                                            "b ch 1 1.500000-2.500000", "b ch 2 1.500000-2.500000",
                                            "b ch 3 1.500000-2.500000", "b ch 4 1.500000-2.500000"};
    EXPECT_EQ(placed, expected);
    EXPECT_TRUE(session.Undo());
    EXPECT_EQ(Tracks(), before);
}

// A stereo file imports as it always did: one clip on the track it was sent to,
// nothing split.
TEST_F(PolyImportTest, AStereoFileStaysOneTrack) {
    const std::string pair = Tones("pair.wav", {200, 300}, 1);
    EXPECT_EQ(PolyChannelCount(pair), 0u);
    const std::uint64_t before = Tracks();
    ASSERT_TRUE(session.Import(pair, 0, 1.0, channels));
    ASSERT_TRUE(PollUntil([&] { return !heard.placedOn.empty() && !session.ReadingAudio(); }));
    EXPECT_EQ(heard.placedOn, std::vector<int>{0});
    EXPECT_EQ(heard.tracksAdded, 0);
    EXPECT_EQ(Tracks(), before);
    EXPECT_EQ(SourceAt(0), pair);
    EXPECT_FALSE(std::filesystem::exists(channels));
}

// A split that cannot be written says why, and nothing of the file is placed.
TEST_F(PolyImportTest, ASplitThatFailsIsSaidAndPlacesNothing) {
    const std::string zoom = Tones("zoom.wav", {200, 300, 400}, 1);
    const std::uint64_t before = Tracks();
    // A file stands where the folder's parent would be.
    ASSERT_TRUE(session.Import(zoom, 0, 0.0, zoom + "/channels"));
    ASSERT_TRUE(PollUntil([&] { return !heard.splitFailed.empty() && !session.ReadingAudio(); }));
    EXPECT_EQ(heard.splitFailed.size(), 1u);
    EXPECT_TRUE(heard.splitFailed.front().starts_with(
        "Could not split 'zoom.wav' into tracks: the folder '" + zoom + "/channels'"))
        << heard.splitFailed.front();
    EXPECT_EQ(heard.tracksAdded, 0);
    EXPECT_EQ(Tracks(), before);
}

}  // namespace
}  // namespace morvane::session::test
