// SPDX-License-Identifier: GPL-3.0-or-later
// The shading above a clip's fade ramps.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "fades_overlay.h"
#include "views_test_support.h"

namespace quorvin::marnic::test {
namespace {

constexpr int kShadeAlpha = 50;

// A 100 x 100 overlay over a 1 s clip shown whole at 100 px per second.
class FadesOverlayTest : public testing::Test {
protected:
    FadesOverlayTest() {
        overlay_.setSize(QSizeF(100, 100));
        overlay_.SetPixelsPerSecond(100.0);
        overlay_.SetSourceRegionStart(0.0);
        overlay_.SetSourceRegionEnd(1.0);
        overlay_.SetFullSourceRegionStart(0.0);
        overlay_.SetFullSourceRegionEnd(1.0);
    }

    static int Alpha(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

    FadesOverlay overlay_;
};

TEST_F(FadesOverlayTest, ShadesAboveTheFadeInRamp) {
    overlay_.SetSourceFadeInDuration(0.5);  // 50 px
    const QImage image = Render(overlay_);
    EXPECT_EQ(Alpha(image, 1, 90), kShadeAlpha) << "silent at the start: nearly the whole height";
    EXPECT_EQ(Alpha(image, 25, 40), kShadeAlpha);  // half gain at x 25: shaded above y 50
    EXPECT_EQ(Alpha(image, 25, 60), 0);
    EXPECT_EQ(Alpha(image, 45, 5), kShadeAlpha);
    EXPECT_EQ(Alpha(image, 45, 15), 0);
    for (int x = 52; x < 100; x += 8)
        EXPECT_EQ(Alpha(image, x, 0), 0) << "full gain from x 50 on: " << x;
    EXPECT_EQ(qRed(image.pixel(25, 40)), 0) << "the shade is black";
}

TEST_F(FadesOverlayTest, ShadesAboveTheFadeOutRamp) {
    overlay_.SetSourceFadeOutDuration(0.25);  // the last 25 px
    const QImage image = Render(overlay_);
    for (int x = 0; x < 74; x += 8)
        EXPECT_EQ(Alpha(image, x, 0), 0) << "before the fade-out: " << x;
    EXPECT_EQ(Alpha(image, 87, 40), kShadeAlpha);  // about half gain at x 87.5
    EXPECT_EQ(Alpha(image, 87, 60), 0);
    EXPECT_EQ(Alpha(image, 98, 85), kShadeAlpha) << "silent at the end: nearly the whole height";
}

TEST_F(FadesOverlayTest, AViewOfPartOfTheClipFollowsTheRampsInSourceTime) {
    // The overlay shows [0.25, 0.75] s of a clip with 0.5 s fades on both sides.
    overlay_.SetSourceRegionStart(0.25);
    overlay_.SetSourceRegionEnd(0.75);
    overlay_.SetSourceFadeInDuration(0.5);
    overlay_.SetSourceFadeOutDuration(0.5);
    const QImage image = Render(overlay_);
    // At x 0 (0.25 s): fade-in gain 0.5, fade-out not started: half the height shaded.
    EXPECT_EQ(Alpha(image, 1, 45), kShadeAlpha);
    EXPECT_EQ(Alpha(image, 1, 55), 0);
    // Both ramps meet in the middle (0.5 s): the fade-out's shade starts there.
    EXPECT_EQ(Alpha(image, 99, 45), kShadeAlpha);
    EXPECT_EQ(Alpha(image, 99, 55), 0);
}

TEST_F(FadesOverlayTest, AFadeNarrowerThanAPixelDrawsNothing) {
    QSignalSpy visible(&overlay_, &FadesOverlay::hasVisibleFadeChanged);
    overlay_.SetSourceFadeInDuration(0.005);  // 0.5 px
    EXPECT_TRUE(IsBlank(Render(overlay_)));
    overlay_.SetSourceFadeInDuration(0.0);
    overlay_.SetSourceFadeOutDuration(0.005);
    EXPECT_TRUE(IsBlank(Render(overlay_)));
    EXPECT_FALSE(overlay_.HasVisibleFade());
    // Zoomed in, the same fade is 1 px: the overlay is worth showing.
    overlay_.SetPixelsPerSecond(200.0);
    EXPECT_TRUE(overlay_.HasVisibleFade());
    overlay_.SetPixelsPerSecond(100.0);
    EXPECT_EQ(visible.count(), 2);
    // The other side still draws.
    overlay_.SetSourceFadeInDuration(0.5);
    EXPECT_TRUE(overlay_.HasVisibleFade());
    const QImage image = Render(overlay_);
    EXPECT_EQ(Alpha(image, 1, 90), kShadeAlpha);
    EXPECT_EQ(Alpha(image, 98, 85), 0);
}

TEST_F(FadesOverlayTest, IsAntialiased) {
    EXPECT_TRUE(overlay_.antialiasing());
}

}  // namespace
}  // namespace quorvin::marnic::test
