// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "models/audio_region.h"
#include "models/ids.h"
#include "models/project.h"
#include "models/track.h"

namespace dovren {
namespace {

// Ids of different kinds must not be interchangeable, nor built implicitly from numbers.
static_assert(!std::is_convertible_v<TrackId, ClipId>);
static_assert(!std::is_convertible_v<ClipId, ChapterId>);
static_assert(!std::is_convertible_v<ChapterId, PluginSlotId>);
// A raw 64-bit number cannot become a TrackId implicitly; the explicit constructor, as in
// TrackId(3) below, is the only way in.
static_assert(!std::is_convertible_v<std::uint64_t, TrackId>);

// from_signed gives an empty optional for a negative value instead of wrapping it into a huge
// unsigned id; ids also support += and ordering like plain numbers.
TEST(Ids, SignedTrackIdRejectsNegativeValues) {
    EXPECT_FALSE(TrackId::from_signed(-1).has_value());
    ASSERT_TRUE(TrackId::from_signed(7).has_value());
    EXPECT_EQ(TrackId::from_signed(7)->get(), 7u);
    TrackId id(3);
    id += 2;
    EXPECT_EQ(id, TrackId(5));
    EXPECT_LT(TrackId(4), TrackId(5));
}

// One table row: two regions and the expected answers. intersects is checked both ways round, so
// it must be symmetric; enclosure is only checked with a around b.
struct RegionCase {
    AudioRegion a;
    AudioRegion b;
    bool intersects;
    bool a_encloses_b;
};

// Sharing only an end point is not an intersection, but ends are closed for enclosure: {0,5}
// encloses the point region {5,5} and the time 5, yet not 5.0001.
TEST(AudioRegion, IntersectionIsStrictAndEnclosureInclusive) {
    const RegionCase cases[] = {
        {{0, 5}, {5, 8}, false, false},  // touching only
        {{0, 5}, {4, 8}, true, false},
        {{0, 5}, {5, 5}, false, true},  // a point at the end is enclosed
        {{0, 5}, {1, 2}, true, true},
        {{2, 3}, {0, 10}, true, false},
        {{3, 3}, {3, 3}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.a.from_sec << "," << c.a.to_sec << ") vs ("
                                        << c.b.from_sec << "," << c.b.to_sec << ")");
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
        EXPECT_EQ(c.a.encloses_region(c.b), c.a_encloses_b);
    }
    EXPECT_TRUE((AudioRegion{0, 5}).encloses_time(5));
    EXPECT_FALSE((AudioRegion{0, 5}).encloses_time(5.0001));
}

// split_by returns the parts of r before and after the cutting region, and an empty optional for
// any part with no length. Cutting {2,10} by {2,4} leaves no left part and {4,10} on the right; a
// cut wider than r leaves neither.
TEST(AudioRegion, SplitDropsZeroLengthParts) {
    struct Case {
        AudioRegion r, by;
        std::optional<AudioRegion> left, right;
    };
    const Case cases[] = {
        {{2, 10}, {2, 4}, std::nullopt, AudioRegion{4, 10}},
        {{2, 10}, {0, 12}, std::nullopt, std::nullopt},
        {{2, 10}, {4, 6}, AudioRegion{2, 4}, AudioRegion{6, 10}},
        {{2, 10}, {4, 10}, AudioRegion{2, 4}, std::nullopt},
        {{2, 10}, {-1, 4}, std::nullopt, AudioRegion{4, 10}},
    };
    for (const auto& c : cases) {
        auto split = c.r.split_by(c.by);
        EXPECT_EQ(split.left, c.left);
        EXPECT_EQ(split.right, c.right);
    }
}

TEST(AudioRegion, OffsetsAndValidity) {
    AudioRegion r{2, 6};
    EXPECT_EQ(r.duration(), 4);
    EXPECT_EQ(r.shift_by(1.5), (AudioRegion{3.5, 7.5}));
    // plus_offset moves start and end by separate amounts: {2,6} plus (1,2) is {3,8}, and
    // minus_offset takes them away, giving {1,4}.
    EXPECT_EQ(r.plus_offset(1, 2), (AudioRegion{3, 8}));
    EXPECT_EQ(r.minus_offset(1, 2), (AudioRegion{1, 4}));
    // Against {1,1}, the ends of {2,6} lie at 2-1=1 and 6-1=5.
    EXPECT_EQ(r.offset_to(AudioRegion{1, 1}), std::make_pair(1.0, 5.0));
    EXPECT_TRUE((AudioRegion{3, 3}).validate());
    EXPECT_FALSE((AudioRegion{-1, 2}).validate());
    EXPECT_FALSE((AudioRegion{4, 2}).validate());
}

// Master gain is clamped to 0..1, with NaN stored as 0, and zoom to 0.25..24000 pixels per second;
// each setter returns the value it stored.
TEST(Project, SettersClampGainAndZoom) {
    Project p;
    EXPECT_EQ(p.set_master_gain(1.5), 1.0);
    EXPECT_EQ(p.set_master_gain(-0.2), 0.0);
    EXPECT_EQ(p.set_master_gain(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(p.set_pixels_per_second(0.1), 0.25);
    EXPECT_EQ(p.set_pixels_per_second(30000), 24000);
    EXPECT_EQ(p.set_pixels_per_second(100), 100);
    EXPECT_EQ(p.pixels_per_second(), 100);
}

// reset_status clears selection and recording arm but leaves mute and solo as they were set.
TEST(Track, ResetStatusKeepsMuteAndSolo) {
    Track t(TrackId(4));
    EXPECT_EQ(t.name(), "Untitled Track");
    t.set_selected(true);
    t.set_armed_for_recording(true);
    t.set_mute(true);
    t.set_solo(true);
    EXPECT_EQ(t.set_input_gain(3.0), 3.0);  // track gains are not clamped
    t.reset_status();
    EXPECT_FALSE(t.is_selected());
    EXPECT_FALSE(t.is_armed_for_recording());
    EXPECT_TRUE(t.is_mute());
    EXPECT_TRUE(t.is_solo());
}

}  // namespace
}  // namespace dovren
