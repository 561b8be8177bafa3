// SPDX-License-Identifier: GPL-3.0-or-later
// The time ruler's steps, tick positions and labels, painted offscreen and
// compared with a picture drawn from hand-computed ticks.
#include <gtest/gtest.h>

#include <QLine>
#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "time_ruler_view.h"
#include "views_test_support.h"

namespace quorvin::marnic::test {
namespace {

struct Label {
    int lineX;
    double textX;
    QString text;
};

struct RulerCase {
    const char* name;
    double pixelsPerSecond;
    double visibleStart;
    double visibleEnd;
    double offsetX;
    int width;
    // Where minor lines stand: every `minorStep` pixels from `firstMinor`, except
    // where a major line stands.
    int firstMinor;
    int minorStep;
    std::vector<Label> majors;
};

void PrintTo(const RulerCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kHeight = 100;
const QColor kBase(Qt::white);
const QColor kText(255, 0, 0);

// The picture a ruler with these ticks must paint: faint minor lines that leave
// the label band (40...72) free, stronger major lines over the whole height and
// a label whose baseline starts 4 pixels right of each major line.
QImage ExpectedRuler(const RulerCase& c, const QFont& font) {
    QImage image(c.width, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    QColor minor = kBase;
    minor.setAlphaF(0.04);
    QColor major = kBase;
    major.setAlphaF(0.08);
    for (int x = c.firstMinor; x < c.width; x += c.minorStep) {
        if (std::any_of(c.majors.begin(), c.majors.end(),
                        [x](const Label& label) { return label.lineX == x; }))
            continue;
        painter.setPen(minor);
        painter.drawLine(QLine(x, 0, x, 40));
        painter.drawLine(QLine(x, 72, x, kHeight));
    }
    for (const Label& label : c.majors) {
        painter.setPen(major);
        painter.drawLine(QLine(label.lineX, 0, label.lineX, kHeight));
        painter.setPen(kText);
        painter.drawText(QPointF(label.textX, 54.0), label.text);
    }
    return image;
}

class TimeRulerViewTest : public testing::TestWithParam<RulerCase> {
protected:
    void Configure(const RulerCase& c) {
        view_.setSize(QSizeF(c.width, kHeight));
        view_.SetPixelsPerSecond(c.pixelsPerSecond);
        view_.SetVisibleStart(c.visibleStart);
        view_.SetVisibleEnd(c.visibleEnd);
        view_.SetOffsetX(c.offsetX);
        view_.SetBaseColor(kBase);
        view_.SetTextColor(kText);
    }
    TimeRulerView view_;
};

TEST_P(TimeRulerViewTest, PaintsTheTicksAndLabelsOfTheChosenStep) {
    const RulerCase& c = GetParam();
    Configure(c);
    const QImage image = Render(view_);
    const QImage expected = ExpectedRuler(c, view_.GetTextFont());
    ASSERT_EQ(image.size(), expected.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < c.width; ++x) {
            ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
        }
    }
    // Painting does not change the colour QML gave.
    EXPECT_EQ(view_.GetBaseColor(), kBase);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, TimeRulerViewTest,
    testing::Values(
        // 120 px span 1200 ms: a label every 5 s, a line every second.
        RulerCase{"HundredPixelsPerSecond",
                  100.0,
                  0.0,
                  16.0,
                  0.0,
                  1600,
                  100,
                  100,
                  {{0, 4.0, QStringLiteral("00:00:00")},
                   {500, 504.0, QStringLiteral("00:00:05")},
                   {1000, 1004.0, QStringLiteral("00:00:10")},
                   {1500, 1504.0, QStringLiteral("00:00:15")}}},
        // 120 px span 60 ms: a label every 100 ms, a line every 10 ms; the view
        // starts at 250 ms, and the label of 200 ms reaching in from the left is drawn.
        RulerCase{"TwoThousandPixelsPerSecond",
                  2000.0,
                  0.25,
                  0.6,
                  500.0,
                  700,
                  0,
                  20,
                  {{-100, -96.0, QStringLiteral("00:00:00.200")},
                   {100, 104.0, QStringLiteral("00:00:00.300")},
                   {300, 304.0, QStringLiteral("00:00:00.400")},
                   {500, 504.0, QStringLiteral("00:00:00.500")}}},
        // From the project's start the first label is 00:00:00 at -offsetX.
        RulerCase{"FromTheStartScrolled",
                  100.0,
                  0.0,
                  10.0,
                  3.0,
                  1000,
                  97,
                  100,
                  {{-3, 1.0, QStringLiteral("00:00:00")},
                   {497, 501.0, QStringLiteral("00:00:05")},
                   {997, 1001.0, QStringLiteral("00:00:10")}}},
        // Coarser than the table's last row: its spacing (10 min, lines every minute).
        RulerCase{"BeyondTheCoarsestStep",
                  0.1,
                  0.0,
                  4000.0,
                  0.0,
                  400,
                  6,
                  6,
                  {{0, 4.0, QStringLiteral("00:00:00")},
                   {60, 64.0, QStringLiteral("00:10:00")},
                   {120, 124.0, QStringLiteral("00:20:00")},
                   {180, 184.0, QStringLiteral("00:30:00")},
                   {240, 244.0, QStringLiteral("00:40:00")},
                   {300, 304.0, QStringLiteral("00:50:00")},
                   {360, 364.0, QStringLiteral("01:00:00")}}}),
    [](const testing::TestParamInfo<RulerCase>& param) { return std::string(param.param.name); });

TEST(TimeRulerView, TheStepTableIsChosenByTheTimeOf120Pixels) {
    struct Row {
        double pixelsPerSecond;
        long long major;
        long long divisions;
    };
    // Each bound is inclusive: 120 px at 12000 px/s span exactly 10 ms.
    for (const Row& row :
         {Row{12000.0, 10, 10}, Row{11999.0, 50, 10}, Row{2400.0, 50, 10}, Row{2000.0, 100, 10},
          Row{1000.0, 1000, 10}, Row{100.0, 5000, 5}, Row{24.0, 5000, 5}, Row{20.0, 10000, 10},
          Row{10.0, 30000, 6}, Row{2.0, 60000, 6}, Row{1.0, 300000, 5}, Row{0.2, 600000, 10},
          Row{0.001, 600000, 10}}) {
        const TimeRulerView::TickSpacing spacing =
            TimeRulerView::SpacingForZoom(row.pixelsPerSecond);
        EXPECT_EQ(spacing.majorMs, row.major) << row.pixelsPerSecond;
        EXPECT_EQ(spacing.divisions, row.divisions) << row.pixelsPerSecond;
    }
}

TEST(TimeRulerView, DrawsNothingWithoutAZoomOrAVisibleRange) {
    TimeRulerView view;
    view.setSize(QSizeF(400, kHeight));
    view.SetVisibleStart(0.0);
    view.SetVisibleEnd(10.0);
    for (double zoom : {0.0, -50.0}) {
        view.SetPixelsPerSecond(zoom);
        EXPECT_TRUE(IsBlank(Render(view))) << zoom;
    }
    // An inverted range: the first tick lies after the last.
    view.SetPixelsPerSecond(100.0);
    view.SetVisibleStart(30.0);
    view.SetVisibleEnd(10.0);
    EXPECT_TRUE(IsBlank(Render(view)));
}

TEST(TimeRulerView, FormatsMillisecondsAsHoursMinutesSecondsAndAFraction) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "00:00:00"},
        {1500.0, "00:00:01.500"},
        {(3600.0 + 2 * 60) * 1000 + 3004, "01:02:03.004"},
        {100 * 3600.0 * 1000, "100:00:00"},
        {59999.0, "00:00:59.999"},
        {25 * 3600.0 * 1000 + 10, "25:00:00.010"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(TimeRulerView::secondsToFormattedString(ms), QString::fromLatin1(text)) << ms;
}

}  // namespace
}  // namespace quorvin::marnic::test
