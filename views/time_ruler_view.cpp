// SPDX-License-Identifier: GPL-3.0-or-later
#include "time_ruler_view.h"

#include <QLine>
#include <QPainter>
#include <QPointF>
#include <array>
#include <cmath>

#include "changed_value.h"

namespace quorvin::marnic {

namespace {

// The time 120 pixels cover decides the spacing: about one label per 120 pixels
// or more, each label about 60 pixels wide.
constexpr double kLabelSpacingPixels = 120.0;

constexpr std::array<TimeRulerView::TickSpacing, 10> kSpacings{{
    {10.0, 10, 10},
    {50.0, 50, 10},
    {100.0, 100, 10},
    {1000.0, 1000, 10},
    {5000.0, 5000, 5},
    {10000.0, 10000, 10},
    {30000.0, 30000, 6},
    {60000.0, 60000, 6},
    {300000.0, 300000, 5},
    {600000.0, 600000, 10},
}};

// Minor lines leave the band where the labels stand free.
constexpr int kLabelBandTop = 40;
constexpr int kLabelBandBottom = 72;
constexpr double kLabelBaseline = 54.0;
constexpr double kLabelIndent = 4.0;
constexpr double kMinorAlpha = 0.04;
constexpr double kMajorAlpha = 0.08;

// Tick indexes beyond this would lose precision as doubles (and overflow as
// integers); no visible range of a project comes near it.
constexpr double kLargestTickIndex = 9007199254740992.0;  // 2^53

}  // namespace

TimeRulerView::TimeRulerView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

TimeRulerView::TickSpacing TimeRulerView::SpacingForZoom(double pixelsPerSecond) {
    const double spanMs = kLabelSpacingPixels / pixelsPerSecond * 1000.0;
    for (const TickSpacing& spacing : kSpacings) {
        if (spanMs <= spacing.spanBoundMs)
            return spacing;
    }
    return kSpacings.back();
}

void TimeRulerView::paint(QPainter* painter) {
    // A zoom of zero or less has no time grid (and 120 pixels would span forever).
    if (!(pixelsPerSecond_ > 0.0) || !std::isfinite(pixelsPerSecond_))
        return;
    const TickSpacing spacing = SpacingForZoom(pixelsPerSecond_);
    const long long divisions = spacing.divisions;
    const long long minor = spacing.majorMs / divisions;

    painter->setFont(textFont_);

    // Start one major interval early, so that a label beginning left of the view
    // is still drawn where it reaches into it.
    const double firstIndex =
        std::max(0.0, std::ceil(visibleStart_ * 1000.0 / static_cast<double>(minor)) -
                          static_cast<double>(divisions));
    const double lastIndex = std::floor(visibleEnd_ * 1000.0 / static_cast<double>(minor));
    if (!(firstIndex <= lastIndex) || !(lastIndex <= kLargestTickIndex))
        return;
    const auto first = static_cast<long long>(firstIndex);
    const auto last = static_cast<long long>(lastIndex);

    // The property keeps the colour QML gave; only the painted copy is faded.
    QColor minorColor = baseColor_;
    minorColor.setAlphaF(kMinorAlpha);
    QColor majorColor = baseColor_;
    majorColor.setAlphaF(kMajorAlpha);
    const auto H = static_cast<int>(height());
    const double secondsPerTick = static_cast<double>(minor) / 1000.0;

    for (long long k = first; k <= last; ++k) {
        const double x = static_cast<double>(k) * secondsPerTick * pixelsPerSecond_ - offsetX_;
        const auto X = static_cast<int>(x);
        if (k % divisions != 0) {
            painter->setPen(minorColor);
            painter->drawLine(QLine(X, 0, X, kLabelBandTop));
            painter->drawLine(QLine(X, kLabelBandBottom, X, H));
        } else {
            painter->setPen(majorColor);
            painter->drawLine(QLine(X, 0, X, H));
            painter->setPen(textColor_);
            painter->drawText(QPointF(std::trunc(x + kLabelIndent), kLabelBaseline),
                              secondsToFormattedString(static_cast<double>(k * minor)));
        }
    }
}

QString TimeRulerView::secondsToFormattedString(double milliseconds) {
    // Negative or non-finite times have no label of their own; the ruler never
    // asks for one, and they read as zero rather than as garbage.
    const double ms = std::isfinite(milliseconds) && milliseconds > 0.0 ? milliseconds : 0.0;
    const double s = ms / 1000.0;
    const auto hours = static_cast<long long>(std::floor(s / 3600.0));
    const auto minutes = static_cast<long long>(std::floor(s / 60.0)) % 60;
    const auto seconds = static_cast<long long>(std::floor(s)) % 60;
    const auto fraction = static_cast<long long>(std::floor(ms)) % 1000;
    const QChar zero(u'0');
    if (fraction > 0) {
        return QStringLiteral("%1:%2:%3.%4")
            .arg(hours, 2, 10, zero)
            .arg(minutes, 2, 10, zero)
            .arg(seconds, 2, 10, zero)
            .arg(fraction, 3, 10, zero);
    }
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, zero)
        .arg(minutes, 2, 10, zero)
        .arg(seconds, 2, 10, zero);
}

void TimeRulerView::SetOffsetX(double pixels) {
    if (StoreIfChanged(offsetX_, pixels)) {
        Q_EMIT offsetXChanged();
        update();
    }
}

void TimeRulerView::SetVisibleStart(double seconds) {
    if (StoreIfChanged(visibleStart_, seconds)) {
        Q_EMIT visibleStartChanged();
        update();
    }
}

void TimeRulerView::SetVisibleEnd(double seconds) {
    if (StoreIfChanged(visibleEnd_, seconds)) {
        Q_EMIT visibleEndChanged();
        update();
    }
}

void TimeRulerView::SetPixelsPerSecond(double pixelsPerSecond) {
    if (StoreIfChanged(pixelsPerSecond_, pixelsPerSecond)) {
        Q_EMIT pixelsPerSecondChanged();
        update();
    }
}

void TimeRulerView::SetTextFont(const QFont& font) {
    if (StoreIfChanged(textFont_, font)) {
        Q_EMIT textFontChanged();
        update();
    }
}

void TimeRulerView::SetBaseColor(const QColor& color) {
    if (StoreIfChanged(baseColor_, color)) {
        Q_EMIT baseColorChanged();
        update();
    }
}

void TimeRulerView::SetTextColor(const QColor& color) {
    if (StoreIfChanged(textColor_, color)) {
        Q_EMIT textColorChanged();
        update();
    }
}

void TimeRulerView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

}  // namespace quorvin::marnic
