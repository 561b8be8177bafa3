#include "fades_overlay.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include "changed_value.h"

namespace quorvin::marnic {

namespace {

// A fade narrower than a pixel has no ramp worth showing (and a fade of zero
// length would divide by zero below).
bool IsVisibleFade(double pixelsPerSecond, double duration) {
    return pixelsPerSecond * duration >= 1.0;
}

}  // namespace

FadesOverlay::FadesOverlay(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void FadesOverlay::UpdateHasVisibleFade() {
    const bool visible = IsVisibleFade(pixelsPerSecond_, sourceFadeInDuration_) ||
                         IsVisibleFade(pixelsPerSecond_, sourceFadeOutDuration_);
    if (visible == hasVisibleFade_)
        return;
    hasVisibleFade_ = visible;
    Q_EMIT hasVisibleFadeChanged();
}

void FadesOverlay::paint(QPainter* painter) {
    PaintFadeIn(painter);
    PaintFadeOut(painter);
}

// The ramps are straight lines that are not clamped: where a ramp passes full
// gain (or silence) the polygon leaves the item and its bounds cut it off.
void FadesOverlay::PaintFadeIn(QPainter* painter) const {
    if (!IsVisibleFade(pixelsPerSecond_, sourceFadeInDuration_))
        return;
    const double W = width();
    const double H = height();
    const auto gain = [this](double t) {
        return (t - fullSourceRegionStart_) / sourceFadeInDuration_;
    };
    QPainterPath path;
    path.moveTo(0.0, 0.0);
    path.lineTo(W, 0.0);
    path.lineTo(W, (1.0 - gain(sourceRegionEnd_)) * H);
    path.lineTo(0.0, (1.0 - gain(sourceRegionStart_)) * H);
    painter->fillPath(path, QBrush(QColor::fromRgba(kShadeColor)));
}

void FadesOverlay::PaintFadeOut(QPainter* painter) const {
    if (!IsVisibleFade(pixelsPerSecond_, sourceFadeOutDuration_))
        return;
    const double W = width();
    const double H = height();
    const double length = fullSourceRegionEnd_ - fullSourceRegionStart_;
    const double fadeOutStart = length - sourceFadeOutDuration_;
    const double fadeLength = length - fadeOutStart;
    // 0 where the fade-out starts, 1 at the region's end.
    const auto progress = [this, fadeOutStart, fadeLength](double t) {
        return (t - fullSourceRegionStart_ - fadeOutStart) / fadeLength;
    };
    QPainterPath path;
    path.moveTo(W, 0.0);
    path.lineTo(W, progress(sourceRegionEnd_) * H);
    path.lineTo(0.0, progress(sourceRegionStart_) * H);
    path.lineTo(0.0, 0.0);
    painter->fillPath(path, QBrush(QColor::fromRgba(kShadeColor)));
}

void FadesOverlay::SetPixelsPerSecond(double pixelsPerSecond) {
    if (StoreIfChanged(pixelsPerSecond_, pixelsPerSecond))
        Q_EMIT pixelsPerSecondChanged();
    UpdateHasVisibleFade();
}

void FadesOverlay::SetSourceRegionStart(double seconds) {
    if (StoreIfChanged(sourceRegionStart_, seconds))
        Q_EMIT sourceRegionStartChanged();
}

void FadesOverlay::SetSourceRegionEnd(double seconds) {
    if (StoreIfChanged(sourceRegionEnd_, seconds))
        Q_EMIT sourceRegionEndChanged();
}

void FadesOverlay::SetFullSourceRegionStart(double seconds) {
    if (StoreIfChanged(fullSourceRegionStart_, seconds))
        Q_EMIT fullSourceRegionStartChanged();
}

void FadesOverlay::SetFullSourceRegionEnd(double seconds) {
    if (StoreIfChanged(fullSourceRegionEnd_, seconds))
        Q_EMIT fullSourceRegionEndChanged();
}

void FadesOverlay::SetSourceFadeInDuration(double seconds) {
    if (StoreIfChanged(sourceFadeInDuration_, seconds))
        Q_EMIT sourceFadeInDurationChanged();
    UpdateHasVisibleFade();
}

void FadesOverlay::SetSourceFadeOutDuration(double seconds) {
    if (StoreIfChanged(sourceFadeOutDuration_, seconds))
        Q_EMIT sourceFadeOutDurationChanged();
    UpdateHasVisibleFade();
}

}  // namespace quorvin::marnic
