// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.h"
#include "playback/region_envelope.h"
#include "signals/levels.h"

namespace tolvik {
namespace {

using test::ClipSpec;
using test::DeviceBlock;

// A rate where every frame time is an exact binary fraction, so sample-exact
// expectations hold without rounding slack.
constexpr double kExactRate = 65536.0;

// Fills n samples with scale × sin(i × step), so the period is 2π / step frames; step 0.05 repeats
// about every 125.7 frames. The default 0.5 keeps every sample well inside full scale.
std::vector<float> wave(std::size_t n, double step, float scale = 0.5f) {
    std::vector<float> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = scale * static_cast<float>(std::sin(static_cast<double>(i) * step));
    return samples;
}

// Each test gets its own engine from the field initialiser. A test calls prepare before playing
// and add for each source a sequence names.
class RenderTest : public ::testing::Test {
protected:
    void prepare(double rate, std::uint32_t buffer_size, std::uint32_t inputs = 2,
                 std::uint32_t outputs = 2) {
        // Passes the buffer size, input and output channel counts and rate through the C
        // interface. The rate is a double, so kExactRate goes in unrounded.
        tolvik_audio_engine_prepare_audio_io(engine.get(), buffer_size, inputs, outputs, nullptr,
                                             rate);
    }
    void add(const std::string& id, std::uint32_t rate,
             const std::vector<std::vector<float>>& channels) {
        // Builds a buffer from per-channel float vectors with the engine's own collector, and
        // registers it under id. Sequences then refer to it by that string.
        engine->engine.register_buffer(
            test::make_buffer(engine->engine.collector(), id, rate, channels));
    }
    // Plays `frames` frames in device blocks of `block` frames; returns every output channel.
    std::vector<std::vector<float>> play(std::size_t frames, std::size_t block,
                                         std::size_t outputs = 2) {
        std::vector<std::vector<float>> result(outputs);
        // Always plays whole blocks. When frames is not a multiple of block, one more full block
        // is played, so the result holds ceil(frames / block) × block frames; play(1000, 1000) is
        // a single device call.
        for (std::size_t done = 0; done < frames; done += block) {
            DeviceBlock device(2, outputs, block);
            device.process(engine.get());
            for (std::size_t c = 0; c < outputs; ++c)
                result[c].insert(result[c].end(), device.out[c].begin(), device.out[c].end());
        }
        return result;
    }

    // Replaced inside LongCallsAreRenderedInPiecesOfTheBufferSize, so later fixture calls act on
    // the newest engine.
    test::EnginePtr engine = test::make_engine();
};

TEST_F(RenderTest, ClipsStartOnSubBlocksOrExactlyAfterAPreviousClip) {
    prepare(kExactRate, 256);
    const auto a = wave(4096, 0.05);
    const auto b_left = wave(4096, 0.03);
    const auto b_right = wave(4096, 0.07);
    add("a.wav", 65536, {a});  // mono: heard on both sides
    add("b.wav", 65536, {b_left, b_right});
    // The tuple fields read as track, source id, offset into the source, start and stop time,
    // fade-in and fade-out length, and an optional gain in dB; this matches how the fade test
    // indexes c. Clip a starts 16 frames in, half-way through the first 32-frame sub-block. Clip b
    // starts at 2064 = 64 × 32 + 16, also mid sub-block.
    test::send_sequence(engine.get(), 1,
                        {{0, "a.wav", 0.0, 16 / kExactRate, 1000 / kExactRate, 0.0, 0.0},
                         {0, "b.wav", 0.0, 2064 / kExactRate, 3000 / kExactRate, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    const auto out = play(3072, 256);

    for (std::size_t i = 0; i < 3072; ++i) {
        float left = 0.0f;
        float right = 0.0f;
        // Both bounds are inclusive: frame 1000, the stop time itself, still sounds. At i = 32 the
        // expected sample is a[16].
        if (i >= 32 && i <= 1000) {
            // Nothing precedes the first clip: it sounds from the first sub-block inside it.
            left = right = a[i - 16];
        } else if (i >= 2064 && i <= 3000) {
            // After a stop, the next clip starts at its exact frame inside the sub-block.
            left = b_left[i - 2064];
            right = b_right[i - 2064];
        }
        ASSERT_EQ(out[0][i], left) << i;
        ASSERT_EQ(out[1][i], right) << i;
    }
}

// Four outputs are prepared, yet the expected values put the whole mix on outputs 0 and 1 and
// leave 2 and 3 silent.
TEST_F(RenderTest, FadesAndGainsMixLikeTheHandComputation) {
    prepare(kExactRate, 256, 2, 4);
    const auto a = wave(8192, 0.01);
    const auto c = wave(8192, 0.02, 0.25f);
    add("a.wav", 65536, {a});
    add("c.wav", 65536, {c});
    // Track 1 plays c from 0.0625 s with 512-frame fades, starting 100 frames into the buffer.
    test::send_sequence(
        engine.get(), 2,
        {{0, "a.wav", 0.0, 0.0, 0.1, 0.0, 0.0},
         {1, "c.wav", 100 / kExactRate, 0.0625, 0.125, 512 / kExactRate, 512 / kExactRate}});
    // The gain is given as a normalised fader value. The check below reads 0.75 back as the
    // magnitude of -15 dB, about 0.178, the same mapping the Levels test shows for the input gain.
    tolvik_audio_engine_set_output_gain_at_index(engine.get(), 1, 0.75f);
    tolvik_audio_engine_set_master_output_gain(engine.get(), 0.9f);
    const float gain1 = tolvik_audio_engine_get_output_gain_at_index(engine.get(), 1);
    const float master = tolvik_audio_engine_get_master_output_gain(engine.get());
    EXPECT_FLOAT_EQ(gain1, static_cast<float>(std::pow(10.0, -15.0 / 20.0)));
    tolvik_audio_engine_start_playback(engine.get());
    const auto out = play(8192, 256, 4);

    const double c_start = 0.0625, c_stop = 0.125;
    for (std::size_t i = 0; i < 8192; ++i) {
        const double t = static_cast<double>(i) / kExactRate;
        // A clip that starts exactly on a sub-block with nothing before it is heard
        // from the next sub-block on.
        const float from_a = i >= 32 && t <= 0.1 ? a[i] : 0.0f;
        float from_c = 0.0f;
        // Clip c starts at 0.0625 s = frame 4096, which is on a sub-block boundary (4096 / 32 =
        // 128), so it is heard from 4128. Its source index adds the 100-frame offset, and its
        // fade-in ends and fade-out begins 512 frames inside the clip.
        if (i >= 4096 + 32 && t <= c_stop) {
            const auto envelope = static_cast<float>(RegionEnvelope::calculate_gain_at(
                t, c_start, c_stop, c_start + 512 / kExactRate, c_stop - 512 / kExactRate));
            from_c = c[i - 4096 + 100] * envelope * gain1;
        }
        // The master gain scales the sum of both tracks, after track 1's own gain.
        const float expected = (from_a + from_c) * master;
        ASSERT_FLOAT_EQ(out[0][i], expected) << i;
        ASSERT_FLOAT_EQ(out[1][i], expected) << i;
        ASSERT_EQ(out[2][i], 0.0f);
        ASSERT_EQ(out[3][i], 0.0f);
    }
}

// A constant source played through a clip whose gain changes between device blocks
// (and so in the middle of the engine's sub-blocks): the output is the gain itself.
TEST_F(RenderTest, AGainChangeWhilePlayingIsATenMillisecondSlope) {
    prepare(44100.0, 256);
    add("dc.wav", 44100, {std::vector<float>(44100, 0.5f)});
    std::vector<double> gain;  // output / source, frame by frame
    // Each call resends the one-clip sequence with a new gain. It then plays in device blocks of
    // 100 frames, which 32 does not divide, so every change lands mid sub-block. Dividing by the
    // constant 0.5 turns each output sample into the applied gain.
    const auto play_at = [&](double gain_db, std::size_t frames) {
        test::send_sequence(engine.get(), 1, {{0, "dc.wav", 0.0, 0.0, 1.0, 0.0, 0.0, gain_db}});
        const auto out = play(frames, 100);
        for (const float sample : out[0])
            gain.push_back(sample / 0.5);
    };
    tolvik_audio_engine_start_playback(engine.get());
    // Cumulative frames: 0–499 at 0 dB, 500–1099 toward -20 dB, 1100–1299 back toward 0 dB, and
    // 1300 onward toward -20 dB again.
    play_at(0.0, 500);
    play_at(-20.0, 600);  // from frame 500: down to 0.1
    play_at(0.0, 200);    // from 1100: back up, and turned round half-way
    play_at(-20.0, 600);  // from 1300

    constexpr double kRampFrames = 441.0;  // 10 ms
    // 0.9 is the distance between gain 1.0 and 0.1, so the steepest allowed slope is about 0.00204
    // per frame.
    constexpr double kLargestStep = 0.9 / kRampFrames;
    for (std::size_t i = 32; i < 500; ++i)
        ASSERT_EQ(gain[i], 1.0) << i;
    // The ramp begins exactly at frame 500 with 1.0 and reaches 0.1 at k = 441, frame 941.
    for (std::size_t k = 0; k <= 441; ++k)
        ASSERT_NEAR(gain[500 + k], 1.0 - 0.9 * static_cast<double>(k) / kRampFrames, 1e-6) << k;
    for (std::size_t i = 942; i < 1100; ++i)
        ASSERT_NEAR(gain[i], 0.1, 1e-6) << i;
    // The rise from 0.1 at 1100 runs for 200 frames before it turns: 0.1 + 200 × 0.00204 ≈ 0.508
    // at frame 1300.
    ASSERT_NEAR(gain[1300], 0.1 + 200 * kLargestStep, 1e-6);
    // From 0.508 the fall back to 0.1 is finished within 441 frames, so everything from frame 1741
    // on is checked.
    for (std::size_t i = 1300 + 441; i < gain.size(); ++i)
        ASSERT_NEAR(gain[i], 0.1, 1e-6) << i;
    // No frame-to-frame change may exceed the full-range slope, so turning a ramp round half-way
    // never jumps.
    for (std::size_t i = 33; i < gain.size(); ++i)
        ASSERT_LE(std::abs(gain[i] - gain[i - 1]), kLargestStep + 1e-6) << i;
}

// Only a clip that goes on playing glides to a new gain: one that starts, when
// playback starts or right after another clip of the same source, is at its own
// gain from its first frame.
TEST_F(RenderTest, EachClipStartsAtItsOwnGain) {
    prepare(44100.0, 256);
    add("dc.wav", 44100, {std::vector<float>(8192, 0.5f)});
    // The second clip starts inside the sub-block after the first one stops.
    test::send_sequence(engine.get(), 1,
                        {{0, "dc.wav", 0.0, 0.0, 1000 / 44100.0, 0.0, 0.0, -6.0},
                         {0, "dc.wav", 0.0, 1046 / 44100.0, 2000 / 44100.0, 0.0, 0.0, -20.0}});
    tolvik_audio_engine_start_playback(engine.get());
    const auto out = play(2048, 256);
    const double minus_six = std::pow(10.0, -6.0 / 20.0);
    // 0.5 × 10^(-6/20) ≈ 0.2506 from the first audible frame. There is no glide up from 0 dB.
    for (std::size_t i = 32; i < 1000; ++i)
        ASSERT_NEAR(out[0][i], 0.5 * minus_six, 1e-6) << i;
    // 0.05 is 0.5 × 10^(-20/20). The second clip is checked from frame 1047 on.
    for (std::size_t i = 1047; i < 2000; ++i)
        ASSERT_NEAR(out[0][i], 0.05, 1e-6) << i;
}

// Whatever gain the caller passes, the clip plays at one in -60...+24 dB.
TEST_F(RenderTest, ClipGainsBeyondTheRangeOrNotFiniteAreBroughtIntoIt) {
    prepare(kExactRate, 256);
    add("dc.wav", 65536, {std::vector<float>(4096, 0.5f)});
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double asked, played;
    };
    // Values past either end are clamped to 24 or -60 dB. NaN and both infinities play at 0 dB,
    // gain 1, rather than at a limit.
    for (const Case c :
         {Case{1e300, 24.0}, Case{-1e300, -60.0}, Case{24.0, 24.0}, Case{-60.0, -60.0},
          Case{std::nan(""), 0.0}, Case{inf, 0.0}, Case{-inf, 0.0}}) {
        SCOPED_TRACE(c.asked);
        // Stopping and rewinding before each case makes every clip start together with playback,
        // so its gain holds from its first frame.
        tolvik_audio_engine_stop_playback(engine.get());
        tolvik_audio_engine_set_playhead_position(engine.get(), 0.0);
        test::send_sequence(engine.get(), 1, {{0, "dc.wav", 0.0, 0.0, 0.05, 0.0, 0.0, c.asked}});
        tolvik_audio_engine_start_playback(engine.get());
        const auto out = play(256, 256);
        // Frame 100 lies past the silent first sub-block. For 24 dB it expects 0.5 × 15.85 ≈ 7.92.
        EXPECT_FLOAT_EQ(out[0][100], static_cast<float>(0.5 * std::pow(10.0, c.played / 20.0)));
    }
}

TEST_F(RenderTest, ResamplesLinearlyFrom44100To48000) {
    // 480 frames at 48 kHz are 10 ms per device block.
    prepare(48000.0, 480);
    const auto left = wave(44100, 0.013);
    const auto right = wave(44100, 0.029);
    add("r.wav", 44100, {left, right});
    test::send_sequence(engine.get(), 1, {{0, "r.wav", 0.0, 0.0, 1.0, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    const auto out = play(4800, 480);

    auto interpolate = [](const std::vector<float>& s, double v) {
        const double a = std::floor(v);
        const double b = std::ceil(v);
        const double s0 = s[static_cast<std::size_t>(a)];
        // When v is a whole number, floor and ceil agree. The source sample is returned as is,
        // which also avoids dividing by b - a = 0.
        if (a == b)
            return s0;
        const double s1 = s[static_cast<std::size_t>(b)];
        return s0 + (s1 - s0) * (v - a) / (b - a);
    };
    for (std::size_t n = 0; n < 4800; ++n) {
        // Each output frame maps to source position n × 0.91875. For n = 32 that is 29.4: left[29]
        // plus 0.4 of the step to left[30]. The first 32 output frames stay silent.
        const double v = static_cast<double>(n) * 44100.0 / 48000.0;
        const double expected_left = n < 32 ? 0.0 : interpolate(left, v);
        const double expected_right = n < 32 ? 0.0 : interpolate(right, v);
        ASSERT_NEAR(out[0][n], expected_left, 1e-6) << n;
        ASSERT_NEAR(out[1][n], expected_right, 1e-6) << n;
    }
}

TEST_F(RenderTest, MetersPublishSmoothedLevelsInDecibels) {
    prepare(kExactRate, 256);
    // Silence everywhere: every level is -60 dB.
    play(256, 256);
    // An all-zero level is reported at the -60 dB floor.
    EXPECT_EQ(tolvik_audio_engine_get_master_output_peak_level(engine.get()).left, -60.0f);

    DeviceBlock device(2, 2, 256);
    std::fill(device.in[0].begin(), device.in[0].end(), 0.5f);
    std::fill(device.in[1].begin(), device.in[1].end(), -0.25f);
    // Normalised 1.0 is unity gain, so the meters see 0.5 on the left and 0.25 in magnitude on the
    // right.
    tolvik_audio_engine_set_input_gain(engine.get(), 1.0f);
    device.process(engine.get());

    // 8 sub-blocks of constant level after one silent block (8 sub-blocks of zeros).
    const std::size_t window = static_cast<std::size_t>(std::ceil(kExactRate / 256 * 0.4));
    std::vector<float> averages(window, 0.0f);
    for (const float level : {0.5f, 0.25f}) {
        float average = 0.0f;
        float peak = 0.0f;
        std::fill(averages.begin(), averages.end(), 0.0f);
        // Sixteen steps: eight of zeros from the silent block already played, then eight at the
        // level. The average is a one-pole filter with weights 0.01 and 0.99, and the peak smooths
        // the window's maximum the same way. For 0.5 the average ends at 0.5 × (1 - 0.99^8) ≈
        // 0.0386, about -28.3 dB.
        for (std::size_t k = 0; k < 16; ++k) {
            average = 0.01f * (k < 8 ? 0.0f : level) + 0.99f * average;
            averages[k % window] = average;
            peak = 0.01f * *std::max_element(averages.begin(), averages.end()) + 0.99f * peak;
        }
        const TolvikLevelPair avg = tolvik_audio_engine_get_input_average_level(engine.get());
        const TolvikLevelPair pk = tolvik_audio_engine_get_input_peak_level(engine.get());
        const float expected_avg = 20.0f * std::log10(average);
        const float expected_peak = 20.0f * std::log10(peak);
        EXPECT_NEAR(level == 0.5f ? avg.left : avg.right, expected_avg, 1e-4f);
        EXPECT_NEAR(level == 0.5f ? pk.left : pk.right, expected_peak, 1e-4f);
    }
    // Track strips saw only silence.
    EXPECT_EQ(tolvik_audio_engine_get_output_average_level_at_index(engine.get(), 3).left, -60.0f);
}

TEST_F(RenderTest, MasterCacheReceivesWhatWasPlayedAtItsPosition) {
    prepare(kExactRate, 256);
    const auto a = wave(65536, 0.01);
    add("a.wav", 65536, {a});
    test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 1.0, 0.0, 0.0}});
    // Drains messages left from setup, so the checks below see only what playing sends.
    test::poll(engine.get());

    play(512, 256);  // stopped: nothing is cached
    EXPECT_TRUE(test::poll(engine.get()).empty());

    // 0.5 s is frame 32768 at this rate.
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.5);
    tolvik_audio_engine_start_playback(engine.get());
    const auto out = play(1024, 256);
    EXPECT_EQ(test::types_of(test::poll(engine.get())), (std::vector<std::uint32_t>{0, 6}));

    const auto& cache = engine->engine.io_state()->master_cache.buffer();
    // Cached frames are written at the playhead's position: the cache grows to 32768 + 1024
    // frames, and everything before frame 32768 reads as zero.
    EXPECT_EQ(cache->len(), 32768u + 1024u);
    EXPECT_EQ(cache->get_sample(0, 32767), 0.0f);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(cache->get_sample(0, 32768 + i), out[0][i]) << i;

    TolvikDecimatedSampleArray* summary = tolvik_audio_engine_copy_decimated_samples(
        engine.get(), "cache:///master", 0.5, 0.5 + 1024 / kExactRate, 64.0);
    EXPECT_EQ(tolvik_decimated_sample_array_get_length(summary), 1u);
    const TolvikDecimatedSample point = tolvik_decimated_sample_array_get_at_index(summary, 0);
    EXPECT_FLOAT_EQ(point.max, *std::max_element(out[0].begin(), out[0].end()));
    tolvik_decimated_sample_array_release(summary);
}

TEST_F(RenderTest, LongCallsAreRenderedInPiecesOfTheBufferSize) {
    const auto a = wave(8192, 0.02);
    // Each run builds a fresh engine with the given buffer size, then asks for 1000 frames in one
    // device call. With 64, the call is larger than the buffer size and 1000 is not a multiple of
    // it.
    auto render_with = [&](std::uint32_t buffer_size) {
        engine = test::make_engine();
        prepare(kExactRate, buffer_size);
        add("a.wav", 65536, {a});
        test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 1.0, 0.0, 0.0}});
        tolvik_audio_engine_start_playback(engine.get());
        return play(1000, 1000);
    };
    const auto pieces = render_with(64);
    EXPECT_DOUBLE_EQ(tolvik_audio_engine_get_playhead_position(engine.get()), 1000 / kExactRate);
    // Rendering in 64-frame pieces must give exactly the samples of one 1000-frame piece.
    EXPECT_EQ(pieces, render_with(1000));
}

TEST_F(RenderTest, WhileRecordingTheRecordedTrackIsSilentAndNothingIsCached) {
    prepare(kExactRate, 256, 1, 2);
    add("a.wav", 65536, {std::vector<float>(4096, 0.25f)});
    add("b.wav", 65536, {std::vector<float>(4096, 0.5f)});
    test::send_sequence(
        engine.get(), 2,
        {{0, "a.wav", 0.0, 0.0, 0.05, 0.0, 0.0}, {1, "b.wav", 0.0, 0.0, 0.05, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    AudioRenderer& renderer = *engine->engine.renderer();
    // With 1u, track 0's constant 0.25 is missing from the output, and frame 100 carries only
    // track 1's 0.5.
    renderer.set_recording_strips(1u);
    renderer.set_is_recording(true);
    test::poll(engine.get());

    DeviceBlock device(1, 2, 256);
    std::fill(device.in[0].begin(), device.in[0].end(), 0.5f);
    device.process(engine.get());
    EXPECT_EQ(device.out[0][100], 0.5f);  // only track 1
    // The playhead still advances by the block while recording.
    EXPECT_EQ(tolvik_audio_engine_get_playhead_position(engine.get()), 256 / kExactRate);
    EXPECT_TRUE(test::poll(engine.get()).empty());  // no master cache while recording
    // One input channel: the right side of the input is silent.
    EXPECT_GT(tolvik_audio_engine_get_input_average_level(engine.get()).left, -60.0f);
    EXPECT_EQ(tolvik_audio_engine_get_input_average_level(engine.get()).right, -60.0f);
}

TEST_F(RenderTest, TracksLeftOutOfANewSequenceFallSilent) {
    prepare(kExactRate, 256);
    add("a.wav", 65536, {wave(8192, 0.05)});
    add("b.wav", 65536, {wave(8192, 0.07)});
    test::send_sequence(
        engine.get(), 2,
        {{0, "a.wav", 0.0, 0.0, 0.1, 0.0, 0.0}, {1, "b.wav", 0.0, 0.0, 0.1, 0.0, 0.0}});
    tolvik_audio_engine_start_playback(engine.get());
    play(512, 256);
    // The new sequence names only track 0, so track 1's clip is no longer mixed in.
    test::send_sequence(engine.get(), 1, {{0, "a.wav", 0.0, 0.0, 0.1, 0.0, 0.0}});
    const auto out = play(512, 256);
    const auto a = wave(8192, 0.05);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_EQ(out[0][i], a[512 + i]) << i;
}

TEST(Levels, DecibelConversions) {
    // Only zero is lifted to the -60 floor: 0.0001 still reads as -80 dB, and a negative magnitude
    // gives NaN.
    EXPECT_EQ(tolvik_magnitude_to_decibel(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(tolvik_magnitude_to_decibel(0.0001f), -80.0f);
    EXPECT_TRUE(std::isnan(tolvik_magnitude_to_decibel(-1.0f)));
    // -60 dB is treated as silence, not as 0.001.
    EXPECT_EQ(tolvik_decibel_to_magnitude(-60.0f), 0.0f);
    EXPECT_FLOAT_EQ(tolvik_decibel_to_magnitude(-6.0f), 0.5011872f);
    // These three cases match (dB + 60) / 60 held to [0, 1]; -90 and +6 land on the ends.
    EXPECT_EQ(tolvik_normalize_decibel(-90.0f), 0.0f);
    EXPECT_FLOAT_EQ(tolvik_normalize_decibel(-30.0f), 0.5f);
    EXPECT_EQ(tolvik_normalize_decibel(6.0f), 1.0f);
    EXPECT_EQ(tolvik_get_output_channel_strip_count_max(), 16u);
    EXPECT_EQ(tolvik_get_plugin_slot_count_max_per_output_channel(), 4u);

    auto engine = test::make_engine();
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 1, 2, nullptr, 48000.0);
    struct Case {
        float normalized, magnitude;
    };
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{0.5f, 0.031622776f}, Case{1.5f, 31.622776f}}) {
        tolvik_audio_engine_set_input_gain(engine.get(), c.normalized);
        EXPECT_FLOAT_EQ(tolvik_audio_engine_get_input_gain(engine.get()), c.magnitude)
            << c.normalized;
    }
}

}  // namespace
}  // namespace tolvik
