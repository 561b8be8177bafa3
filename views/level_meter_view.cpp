// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_meter_view.h"

#include <QSGSimpleRectNode>
#include <algorithm>
#include <cmath>

#include "changed_value.h"

namespace quorvin::marnic {

namespace {

// Pins out-of-range levels so the bar never extends past its own length.
double clamped(double level) {
    return std::clamp(level, 0.0, 1.0);
}

}  // namespace

// Example: avg 0.5, peak 0.9, extent 200 give level 100, peak 180 and zone 1. A tiny positive peak
// still gets at least a 1 px line. The zone uses the unclamped peak, so anything from 0.95 up,
// including above 1, is clip.
LevelMeterView::Drawn LevelMeterView::DrawnFor(double avgLevel, double peakLevel, double extent) {
    Drawn drawn;
    drawn.level = static_cast<int>(std::lround(clamped(avgLevel) * extent));
    if (peakLevel > 0.0)
        drawn.peak = std::max(1, static_cast<int>(std::lround(clamped(peakLevel) * extent)));
    drawn.zone = peakLevel >= 0.95 ? 2 : peakLevel >= 0.85 ? 1 : 0;
    return drawn;
}

LevelMeterView::LevelMeterView(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

// The extent is the bar's length: height when vertical, width otherwise. With always false, no
// frame is requested unless the rounded pixels or the zone moved. Colour, orientation and size
// changes pass true because their effect is not captured in Drawn.
void LevelMeterView::Redraw(bool always) {
    const Drawn drawn = DrawnFor(avgLevel_, peakLevel_, vertical_ ? height() : width());
    if (!StoreIfChanged(drawn_, drawn) && !always)
        return;
    // Counted only for tests, to check that unchanged pixels request no frame.
    ++repaintRequests_;
    update();
}

void LevelMeterView::SetAvgLevel(double level) {
    if (!StoreIfChanged(avgLevel_, level))
        return;
    Q_EMIT avgLevelChanged();
    Redraw(false);
}

void LevelMeterView::SetPeakLevel(double level) {
    if (!StoreIfChanged(peakLevel_, level))
        return;
    Q_EMIT peakLevelChanged();
    Redraw(false);
}

void LevelMeterView::SetVertical(bool vertical) {
    if (!StoreIfChanged(vertical_, vertical))
        return;
    Q_EMIT verticalChanged();
    Redraw(true);
}

// All four colour setters share this and the single colorsChanged signal.
void LevelMeterView::SetColor(QColor& member, const QColor& color) {
    if (StoreIfChanged(member, color)) {
        Q_EMIT colorsChanged();
        Redraw(true);
    }
}

void LevelMeterView::SetBackgroundColor(const QColor& color) {
    SetColor(backgroundColor_, color);
}

void LevelMeterView::SetLevelColor(const QColor& color) {
    SetColor(levelColor_, color);
}

void LevelMeterView::SetWarningColor(const QColor& color) {
    SetColor(warningColor_, color);
}

void LevelMeterView::SetClipColor(const QColor& color) {
    SetColor(clipColor_, color);
}

void LevelMeterView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        Redraw(true);
}

// The node tree is built once and reused. The casts below rely on the level being the first child
// and the peak the last.
QSGNode* LevelMeterView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // The background; the level and the peak line are its two children.
    auto* background = static_cast<QSGSimpleRectNode*>(old);
    if (background == nullptr) {
        background = new QSGSimpleRectNode();
        background->appendChildNode(new QSGSimpleRectNode());
        background->appendChildNode(new QSGSimpleRectNode());
    }
    auto* level = static_cast<QSGSimpleRectNode*>(background->firstChild());
    auto* peak = static_cast<QSGSimpleRectNode*>(background->lastChild());
    const double w = width();
    const double h = height();
    background->setRect(0, 0, w, h);
    background->setColor(backgroundColor_);
    // The level and the peak line both take the colour of the zone.
    const QColor& color = drawn_.zone == 2   ? clipColor_
                          : drawn_.zone == 1 ? warningColor_
                                             : levelColor_;
    const double length = drawn_.level;
    const double far = drawn_.peak;
    if (vertical_) {
        // A vertical bar grows up from the bottom. When far is 0, the peak rect gets zero size,
        // which hides the line.
        level->setRect(0, h - length, w, length);
        peak->setRect(0, h - far, w, far > 0 ? 1 : 0);
    } else {
        level->setRect(0, 0, length, h);
        // The 1 px line ends at the peak's far edge, so it occupies column far − 1.
        peak->setRect(far - 1, 0, far > 0 ? 1 : 0, h);
    }
    level->setColor(color);
    peak->setColor(color);
    return background;
}

}  // namespace quorvin::marnic
