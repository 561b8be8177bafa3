// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "playback/playback_sequence.h"
#include "playback/region_envelope.h"

namespace tolvik {
namespace {

class SequenceTest : public ::testing::Test {
protected:
    Shared<ChunkedLpcmBuffer> buffer(const std::string& id) {
        // Each buffer is identified by the given id, which is what the command comparisons and id
        // checks below look at.
        return make_shared_object<ChunkedLpcmBuffer>(collector, collector, AudioBufferId(id), 1,
                                                     48000, 48000);
    }
    SequenceClip clip(const std::string& id, double start, double end,
                      double buffer_position = 0.0) {
        // The last two values are the same for every clip, so test clips differ only in buffer,
        // buffer position and span.
        return {buffer(id), buffer_position, start, end, 0.1, 0.2};
    }
    // (kind, position) of every command of a channel.
    static std::vector<std::pair<bool, double>> outline(const ChannelSequence& channel) {
        std::vector<std::pair<bool, double>> result;
        // Each command is reduced to its start-or-stop flag and position, so whole channels
        // compare as plain pairs.
        for (const PlaybackCommand& command : channel.get_all_commands()) {
            result.emplace_back(command.is_start(), command.position);
        }
        return result;
    }

    // One collector serves every buffer the fixture makes, passed for both of the buffer's
    // collector parameters.
    Collector collector;
};

// Clips go in out of start order; track 0 expects sorting, with a cut to 4.999 (5.0 - 0.001) where
// b begins and z dropped, giving four commands. Track 1 expects the clip added later at the same
// start to replace the earlier one. Track 2 expects the NaN start to give no commands.
TEST_F(SequenceTest, ConversionSortsCutsOverlapsAndDropsEmptyClips) {
    ProjectSequence project(3);
    project.get_track_mut(0).add_clip(clip("b", 5.0, 8.0));
    project.get_track_mut(0).add_clip(clip("a", 1.0, 6.0));  // overlaps b: cut to end 4.999
    project.get_track_mut(0).add_clip(clip("z", 9.0, 9.0));  // zero length
    project.get_track_mut(1).add_clip(clip("first", 2.0, 3.0));
    project.get_track_mut(1).add_clip(
        clip("second", 2.0, 4.0));  // same start: the first one vanishes
    project.get_track_mut(2).add_clip(clip("nan", std::nan(""), 1.0));

    const PlaybackSequence sequence = PlaybackSequence::from_project(std::move(project));
    ASSERT_EQ(sequence.number_of_channels(), 3u);
    const auto track0 = outline(sequence.sequence_for_channel(0));
    ASSERT_EQ(track0.size(), 4u);
    EXPECT_EQ(track0[0], std::make_pair(true, 1.0));
    EXPECT_FALSE(track0[1].first);
    EXPECT_DOUBLE_EQ(track0[1].second, 4.999);
    EXPECT_EQ(track0[2], std::make_pair(true, 5.0));
    EXPECT_EQ(track0[3], std::make_pair(false, 8.0));
    EXPECT_EQ(sequence.sequence_for_channel(0).get_all_commands()[0].buffer->id(),
              AudioBufferId("a"));

    const auto track1 = sequence.sequence_for_channel(1).get_all_commands();
    ASSERT_EQ(track1.size(), 2u);
    EXPECT_EQ(track1[0].buffer->id(), AudioBufferId("second"));
    EXPECT_TRUE(sequence.sequence_for_channel(2).get_all_commands().empty());
    // The length is the latest stop over all channels: b's 8.0 on track 0 beats 4.0 on track 1.
    EXPECT_DOUBLE_EQ(sequence.length(), 8.0);

    // With no channels there is no stop, so the length is zero.
    EXPECT_EQ(PlaybackSequence::from_project(ProjectSequence(0)).length(), 0.0);
}

TEST_F(SequenceTest, CommandsCompareBuffersById) {
    const auto a = PlaybackCommand::start(1.0, buffer("/x/a.wav"), 0.5, 0.0, 0.0);
    const auto b = PlaybackCommand::start(1.0, buffer("/x//a.wav"), 0.5, 0.0, 0.0);
    const auto c = PlaybackCommand::start(1.0, buffer("/x/c.wav"), 0.5, 0.0, 0.0);
    // The two spellings of the path are expected to compare equal, so equality goes through the
    // buffer id, not the buffer object.
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    // The extra trailing argument is also compared: 0.5 against the default makes the commands
    // differ.
    EXPECT_FALSE(a == PlaybackCommand::start(1.0, buffer("/x/a.wav"), 0.5, 0.0, 0.0, 0.5));
    // A stop at the same position never equals a start.
    EXPECT_FALSE(a == PlaybackCommand::stop_previous(1.0));
}

TEST_F(SequenceTest, AdjacentCommandsAroundThePlayhead) {
    PlaybackSequence sequence(1);
    sequence.add_clip(0, clip("a", 1.0, 2.0));
    sequence.add_clip(0, clip("b", 3.0, 4.0));
    const ChannelSequence& channel = sequence.sequence_for_channel(0);

    struct Case {
        double x;
        std::optional<double> prev, next;
    };
    // A command exactly at x counts as next, not prev: at 1.0 there is no prev, and at 2.0 prev is
    // 1.0 and next is the stop at 2.0.
    const Case cases[] = {
        {0.5, std::nullopt, 1.0}, {1.0, std::nullopt, 1.0}, {1.5, 1.0, 2.0},
        {2.0, 1.0, 2.0},          {2.5, 2.0, 3.0},          {3.0, 2.0, 3.0},
        {4.5, 4.0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [prev, next] = channel.get_adjacent_commands(c.x);
        // Neighbours are returned as optional references, so only their positions are compared.
        EXPECT_EQ(prev ? std::optional(prev->get().position) : std::nullopt, c.prev) << c.x;
        EXPECT_EQ(next ? std::optional(next->get().position) : std::nullopt, c.next) << c.x;
    }
    // An empty channel has neither neighbour for any x.
    const auto [none_prev, none_next] = ChannelSequence{}.get_adjacent_commands(1.0);
    EXPECT_FALSE(none_prev);
    EXPECT_FALSE(none_next);
}

TEST(RegionEnvelope, GainTable) {
    struct Case {
        double position, start, stop, fade_in_end, fade_out_start, gain;
    };
    // Fades are linear: at 1.5, fade-in gives (1.5 - 1) / (2 - 1) = 0.5. With overlapping fades at
    // 2.5, fade-in gives 0.75 and fade-out gives (3 - 2.5) / 2 = 0.25, and the minimum is kept.
    const Case cases[] = {
        {0.5, 1.0, 5.0, 2.0, 4.0, 0.0},  // before the clip
        {5.5, 1.0, 5.0, 2.0, 4.0, 0.0},  // after it
        {1.5, 1.0, 5.0, 2.0, 4.0, 0.5},  // fade-in
        {3.0, 1.0, 5.0, 2.0, 4.0, 1.0},  // body
        {4.5, 1.0, 5.0, 2.0, 4.0, 0.5},  // fade-out
        {5.0, 1.0, 5.0, 2.0, 4.0, 0.0},  // the stop itself
        {1.0, 1.0, 5.0, 1.0, 5.0, 1.0},  // no fade-in: full from the start
        {5.0, 1.0, 5.0, 1.0, 5.0, 1.0},  // no fade-out: full up to the stop
        {2.0, 1.0, 3.0, 3.0, 1.0, 0.5},  // overlapping fades: the lower wins
        {2.5, 1.0, 3.0, 3.0, 1.0, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RegionEnvelope::calculate_gain_at(c.position, c.start, c.stop,
                                                           c.fade_in_end, c.fade_out_start),
                         c.gain)
            << c.position;
        // The C entry point must give exactly the same gain as the member function.
        EXPECT_DOUBLE_EQ(tolvik_region_envelope_calculate_gain(c.position, c.start, c.stop,
                                                               c.fade_in_end, c.fade_out_start),
                         c.gain);
    }
}

}  // namespace
}  // namespace tolvik
