// SPDX-License-Identifier: GPL-3.0-or-later
// The tracks area's maths, without QML.
#include "timeline_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvin::marnic::test {
namespace {

using T = TimelineState;

TEST(TimelineState, ZoomStepsDoubleWithinTheLimitsAndKeepTheAnchorInPlace) {
    EXPECT_DOUBLE_EQ(T::zoomedBy(24.0, 1.0), 48.0);
    EXPECT_DOUBLE_EQ(T::zoomedBy(24.0, -0.5), 24.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(T::zoomedBy(20000.0, 1.0), T::kMaximumPixelsPerSecond);
    EXPECT_DOUBLE_EQ(T::zoomedBy(0.3, -1.0), T::kMinimumPixelsPerSecond);
    EXPECT_DOUBLE_EQ(T::zoomedBy(0.0, 0.0), T::kMinimumPixelsPerSecond);

    // 10 s sat 100 px into a view scrolled to 140 (at 24 px/s); at 48 px/s it is
    // still 100 px in.
    const double x = T::scrollAfterZoom(140.0, 24.0, 48.0, 10.0, 0.0, 800.0);
    EXPECT_DOUBLE_EQ(10.0 * 48.0 - x, 10.0 * 24.0 - 140.0);
    // No anchor: the playhead in the middle.
    EXPECT_DOUBLE_EQ(T::scrollAfterZoom(140.0, 24.0, 48.0, -1.0, 30.0, 800.0), 30.0 * 48.0 - 400.0);
}

// A 10 s view (100 px/s, 1000 px) scrolled to 20 s.
TEST(TimelineState, FollowModeKeepsThePlayheadInView) {
    struct Case {
        const char* what;
        double playhead;
        double scroll;  // -1: stays
    };
    const Case cases[] = {
        {"coming towards the middle: stays", 22.0, -1.0},
        {"in the middle: held there", 25.05, 2005.0},
        {"a little ahead of the middle: catches up a step", 25.5, (20.0 + 0.035) * 100.0},
        {"behind the view: at its left edge", 12.0, 1200.0},
        {"at the end while playing: caught up", 30.05, (20.0 + 0.035) * 100.0},
        {"jumped past the end: at its right edge", 45.0, 3500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(T::followScroll(c.playhead, 2000.0, 1000.0, 100.0), c.scroll, 1e-9);
    }
    EXPECT_EQ(T::followScroll(5.0, 0.0, 1000.0, 0.0), -1.0);  // no zoom yet
}

TEST(TimelineState, ScrollingStaysInTheContentAndRowsAreWhole) {
    EXPECT_EQ(T::clampedScroll(-5.0, 3000.0, 1000.0), 0.0);
    EXPECT_EQ(T::clampedScroll(2500.0, 3000.0, 1000.0), 2000.0);
    EXPECT_EQ(T::clampedScroll(99.6, 3000.0, 1000.0), 100.0);
    EXPECT_EQ(T::clampedScroll(50.0, 800.0, 1000.0), 0.0);  // shorter than the view

    const int row = T::kRowHeight;
    EXPECT_EQ(T::trackAt(0.0), 0);
    EXPECT_EQ(T::trackAt(row - 0.5), 0);
    EXPECT_EQ(T::trackAt(row), 1);
    EXPECT_EQ(T::rowTopAt(row * 2.5), row * 2.0);
    EXPECT_EQ(T::rowBottomAt(row * 2.5), row * 3.0);
    EXPECT_EQ(T::rowBottomAt(row * 2.0), row * 2.0);
    EXPECT_DOUBLE_EQ(T::timeAt(250.0, 100.0), 2.5);
    EXPECT_EQ(T::timeAt(250.0, 0.0), 0.0);
}

}  // namespace
}  // namespace quorvin::marnic::test
