// SPDX-License-Identifier: GPL-3.0-or-later
#include "fades_overlay.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "changed_value.h"

namespace quorvin::marnic {

namespace {

// A fade narrower than a pixel has no ramp worth showing (and a fade of zero
// length would divide by zero below).
bool IsVisibleFade(double pixelsPerSecond, double duration) {
    // At 100 pixels per second a 5 ms fade spans 0.5 px and counts as invisible, while a 10 ms
    // fade spans exactly 1 px and is drawn.
    return pixelsPerSecond * duration >= 1.0;
}

}  // namespace

FadesOverlay::FadesOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

// Visibility depends only on pixels per second and the two fade durations, so only their setters
// call this. It emits hasVisibleFadeChanged only when the answer flips.
void FadesOverlay::UpdateHasVisibleFade() {
    const bool visible = IsVisibleFade(pixelsPerSecond_, sourceFadeInDuration_) ||
                         IsVisibleFade(pixelsPerSecond_, sourceFadeOutDuration_);
    if (visible == hasVisibleFade_)
        return;
    hasVisibleFade_ = visible;
    Q_EMIT hasVisibleFadeChanged();
}

// Both shades use the same translucent colour, so where the two ramps cover the same columns the
// shading stacks darker.
void FadesOverlay::paint(QPainter* painter) {
    PaintFadeIn(painter);
    PaintFadeOut(painter);
}

// Each shade covers only the columns its fade spans: a zoomed-in view of a long
// clip would otherwise fill a sliver of a polygon that reaches thousands of
// pixels beyond the item, and the rasteriser pays for every one of them.
void FadesOverlay::PaintFadeIn(QPainter* painter) const {
    // The region check also keeps the pixel mapping below from dividing by a zero-width region.
    if (!IsVisibleFade(pixelsPerSecond_, sourceFadeInDuration_) ||
        !(sourceRegionEnd_ > sourceRegionStart_))
        return;
    // The fade-in runs from the clip's full start for its duration, cut off at the end of the
    // shown region.
    const double fadeEnd =
        std::min(sourceRegionEnd_, fullSourceRegionStart_ + sourceFadeInDuration_);
    // The shown part starts after the fade-in ends, so none of it is attenuated.
    if (!(fadeEnd > sourceRegionStart_))
        return;
    const double W = width();
    const double H = height();
    // Maps source seconds to item pixels, on the premise that the item's width spans exactly the
    // shown region. Example: region 1..5 s on a 400 px item with a 2 s fade from 0 gives fadeEnd 2
    // and x = 1/4 × 400 = 100.
    const double x = (fadeEnd - sourceRegionStart_) / (sourceRegionEnd_ - sourceRegionStart_) * W;
    // 1 - gain: the shaded share of the height.
    const auto shade = [this](double t) {
        return 1.0 - (t - fullSourceRegionStart_) / sourceFadeInDuration_;
    };
    // The path runs along the top, down the right edge to the ramp, and back along the ramp to the
    // left edge. Continuing the example at H = 100: shade(1) = 0.5, so the left edge is shaded 50
    // px down, and shade(2) = 0 at x.
    QPainterPath path;
    path.moveTo(0.0, 0.0);
    path.lineTo(x, 0.0);
    path.lineTo(x, shade(fadeEnd) * H);
    path.lineTo(0.0, shade(sourceRegionStart_) * H);
    painter->fillPath(path, QBrush(QColor::fromRgba(kShadeColor)));
}

void FadesOverlay::PaintFadeOut(QPainter* painter) const {
    if (!IsVisibleFade(pixelsPerSecond_, sourceFadeOutDuration_) ||
        !(sourceRegionEnd_ > sourceRegionStart_))
        return;
    // The fade-out ends at the full end and starts its duration earlier, clamped to the start of
    // the shown region.
    const double fadeStart =
        std::max(sourceRegionStart_, fullSourceRegionEnd_ - sourceFadeOutDuration_);
    if (!(fadeStart < sourceRegionEnd_))
        return;
    const double W = width();
    const double H = height();
    // Example: full end 10 s, a 2 s fade, and region 0..10 s on 500 px give fadeStart 8 and x =
    // 400. progress(10) = 1 shades the whole right edge, and progress(8) = 0 shades nothing at x.
    const double x = (fadeStart - sourceRegionStart_) / (sourceRegionEnd_ - sourceRegionStart_) * W;
    // 0 where the fade-out starts, 1 at the region's end.
    const auto progress = [this](double t) {
        return (t - (fullSourceRegionEnd_ - sourceFadeOutDuration_)) / sourceFadeOutDuration_;
    };
    QPainterPath path;
    path.moveTo(W, 0.0);
    path.lineTo(W, progress(sourceRegionEnd_) * H);
    path.lineTo(x, progress(fadeStart) * H);
    path.lineTo(x, 0.0);
    painter->fillPath(path, QBrush(QColor::fromRgba(kShadeColor)));
}

void FadesOverlay::SetPixelsPerSecond(double pixelsPerSecond) {
    // The signal and repaint happen only on a real change, but visibility is rechecked either way.
    if (StoreIfChanged(pixelsPerSecond_, pixelsPerSecond)) {
        Q_EMIT pixelsPerSecondChanged();
        update();
    }
    UpdateHasVisibleFade();
}

void FadesOverlay::SetSourceRegionStart(double seconds) {
    if (StoreIfChanged(sourceRegionStart_, seconds)) {
        Q_EMIT sourceRegionStartChanged();
        update();
    }
}

void FadesOverlay::SetSourceRegionEnd(double seconds) {
    if (StoreIfChanged(sourceRegionEnd_, seconds)) {
        Q_EMIT sourceRegionEndChanged();
        update();
    }
}

void FadesOverlay::SetFullSourceRegionStart(double seconds) {
    if (StoreIfChanged(fullSourceRegionStart_, seconds)) {
        Q_EMIT fullSourceRegionStartChanged();
        update();
    }
}

void FadesOverlay::SetFullSourceRegionEnd(double seconds) {
    if (StoreIfChanged(fullSourceRegionEnd_, seconds)) {
        Q_EMIT fullSourceRegionEndChanged();
        update();
    }
}

void FadesOverlay::SetSourceFadeInDuration(double seconds) {
    if (StoreIfChanged(sourceFadeInDuration_, seconds)) {
        Q_EMIT sourceFadeInDurationChanged();
        update();
    }
    UpdateHasVisibleFade();
}

void FadesOverlay::SetSourceFadeOutDuration(double seconds) {
    if (StoreIfChanged(sourceFadeOutDuration_, seconds)) {
        Q_EMIT sourceFadeOutDurationChanged();
        update();
    }
    UpdateHasVisibleFade();
}

// Only a new size repaints. A pure move keeps the existing picture.
void FadesOverlay::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

}  // namespace quorvin::marnic
