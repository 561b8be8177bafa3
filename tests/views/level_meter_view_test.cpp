// SPDX-License-Identifier: GPL-3.0-or-later
// A meter bar asks for a frame only when what it draws changes by a pixel.
#include <gtest/gtest.h>

#include "level_meter_view.h"

namespace quorvin::marnic::test {
namespace {

using Drawn = LevelMeterView::Drawn;

TEST(LevelMeterView, DrawsWholePixelsAndColoursByPeak) {
    struct Case {
        double avg, peak, extent;
        Drawn drawn;
    };
    const Case cases[] = {
        {0.0, 0.0, 100, {0, 0, 0}},     {0.5, 0.84, 100, {50, 84, 0}},
        {0.5, 0.85, 100, {50, 85, 1}},  {0.5, 0.95, 100, {50, 95, 2}},
        {0.004, 0.001, 100, {0, 1, 0}},  // any peak shows at least its first pixel
        {-1.0, 2.0, 100, {0, 100, 2}},   // out of range: clamped
        {0.333, 0.5, 6, {2, 3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelMeterView::DrawnFor(c.avg, c.peak, c.extent), c.drawn)
            << c.avg << " " << c.peak;
}

TEST(LevelMeterView, AsksForAFrameOnlyWhenAPixelChanges) {
    LevelMeterView meter;
    meter.setSize(QSizeF(200, 6));
    const int start = meter.GetRepaintRequests();
    // Levels moving within one pixel (0.5 % of 200 pixels) draw nothing new.
    for (double level = 0.300; level < 0.3024; level += 0.0004)
        meter.SetAvgLevel(level);
    EXPECT_EQ(meter.GetRepaintRequests(), start + 1);  // 0 → 60 pixels
    meter.SetAvgLevel(0.31);                           // 62 pixels
    EXPECT_EQ(meter.GetRepaintRequests(), start + 2);
    meter.SetPeakLevel(0.5);
    meter.SetPeakLevel(0.501);  // the same pixel
    EXPECT_EQ(meter.GetRepaintRequests(), start + 3);
    meter.SetPeakLevel(0.86);  // another colour
    EXPECT_EQ(meter.GetRepaintRequests(), start + 4);
    EXPECT_EQ(meter.GetDrawn(), (Drawn{62, 172, 1}));
    // A vertical bar measures along its height.
    meter.SetVertical(true);
    EXPECT_EQ(meter.GetDrawn(), (Drawn{2, 5, 1}));
}

}  // namespace
}  // namespace quorvin::marnic::test
