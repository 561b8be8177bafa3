/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace quorvin::marnic {

// Lies over a clip's waveform with the same geometry and darkens the part above
// the fade-in and fade-out ramps, so the user sees where the clip is attenuated.
// Repaints itself when a property or its size changes.
class FadesOverlay : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pixelsPerSecond READ GetPixelsPerSecond WRITE SetPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double sourceRegionStart READ GetSourceRegionStart WRITE SetSourceRegionStart NOTIFY
                   sourceRegionStartChanged)
    Q_PROPERTY(double sourceRegionEnd READ GetSourceRegionEnd WRITE SetSourceRegionEnd NOTIFY
                   sourceRegionEndChanged)
    Q_PROPERTY(double fullSourceRegionStart READ GetFullSourceRegionStart WRITE
                   SetFullSourceRegionStart NOTIFY fullSourceRegionStartChanged)
    Q_PROPERTY(double fullSourceRegionEnd READ GetFullSourceRegionEnd WRITE SetFullSourceRegionEnd
                   NOTIFY fullSourceRegionEndChanged)
    Q_PROPERTY(double sourceFadeInDuration READ GetSourceFadeInDuration WRITE
                   SetSourceFadeInDuration NOTIFY sourceFadeInDurationChanged)
    Q_PROPERTY(double sourceFadeOutDuration READ GetSourceFadeOutDuration WRITE
                   SetSourceFadeOutDuration NOTIFY sourceFadeOutDurationChanged)
    // Whether either fade is at least a pixel wide: without one there is nothing to
    // draw, and a shown painted item still clears its image on every zoom step.
    Q_PROPERTY(bool hasVisibleFade READ HasVisibleFade NOTIFY hasVisibleFadeChanged)

public:
    static constexpr QRgb kShadeColor = qRgba(0, 0, 0, 50);

    explicit FadesOverlay(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    // The two halves of paint, in this order.
    void PaintFadeIn(QPainter* painter) const;
    void PaintFadeOut(QPainter* painter) const;

    double GetPixelsPerSecond() const { return pixelsPerSecond_; }
    void SetPixelsPerSecond(double pixelsPerSecond);
    double GetSourceRegionStart() const { return sourceRegionStart_; }
    void SetSourceRegionStart(double seconds);
    double GetSourceRegionEnd() const { return sourceRegionEnd_; }
    void SetSourceRegionEnd(double seconds);
    double GetFullSourceRegionStart() const { return fullSourceRegionStart_; }
    void SetFullSourceRegionStart(double seconds);
    double GetFullSourceRegionEnd() const { return fullSourceRegionEnd_; }
    void SetFullSourceRegionEnd(double seconds);
    double GetSourceFadeInDuration() const { return sourceFadeInDuration_; }
    void SetSourceFadeInDuration(double seconds);
    double GetSourceFadeOutDuration() const { return sourceFadeOutDuration_; }
    void SetSourceFadeOutDuration(double seconds);
    bool HasVisibleFade() const { return hasVisibleFade_; }

protected:
    // A new size needs a new picture.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

Q_SIGNALS:
    void pixelsPerSecondChanged();
    void sourceRegionStartChanged();
    void sourceRegionEndChanged();
    void fullSourceRegionStartChanged();
    void fullSourceRegionEndChanged();
    void sourceFadeInDurationChanged();
    void sourceFadeOutDurationChanged();
    void hasVisibleFadeChanged();

private:
    void UpdateHasVisibleFade();

    double pixelsPerSecond_ = 0.0;
    double sourceRegionStart_ = 0.0;
    double sourceRegionEnd_ = 0.0;
    double fullSourceRegionStart_ = 0.0;
    double fullSourceRegionEnd_ = 0.0;
    double sourceFadeInDuration_ = 0.0;
    double sourceFadeOutDuration_ = 0.0;
    bool hasVisibleFade_ = false;
};

}  // namespace quorvin::marnic
