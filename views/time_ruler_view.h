/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>

namespace quorvin::marnic {

// The time grid over the whole tracks area: faint lines at every minor step,
// stronger lines with a time label at every major step. The steps follow the
// zoom so that neighbouring labels never crowd each other. Repaints itself when
// a property or its size changes.
class TimeRulerView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offsetX READ GetOffsetX WRITE SetOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(
        double visibleStart READ GetVisibleStart WRITE SetVisibleStart NOTIFY visibleStartChanged)
    Q_PROPERTY(double visibleEnd READ GetVisibleEnd WRITE SetVisibleEnd NOTIFY visibleEndChanged)
    Q_PROPERTY(double pixelsPerSecond READ GetPixelsPerSecond WRITE SetPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(QFont textFont READ GetTextFont WRITE SetTextFont NOTIFY textFontChanged)
    Q_PROPERTY(QColor baseColor READ GetBaseColor WRITE SetBaseColor NOTIFY baseColorChanged)
    Q_PROPERTY(QColor textColor READ GetTextColor WRITE SetTextColor NOTIFY textColorChanged)

public:
    // One grid spacing: chosen when 120 pixels cover at most `spanBoundMs`.
    struct TickSpacing {
        double spanBoundMs;
        long long majorMs;
        long long divisions;
    };

    explicit TimeRulerView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    // The spacing for a zoom; beyond the finest and coarsest rows the last row
    // is kept, so the grid never divides by zero. Only for a positive zoom.
    static TickSpacing SpacingForZoom(double pixelsPerSecond);

    // Formats a time given in milliseconds (despite the name) as hh:mm:ss, with
    // ".fff" when there is a fraction; hours are not wrapped at 24.
    static QString secondsToFormattedString(double milliseconds);

    double GetOffsetX() const { return offsetX_; }
    void SetOffsetX(double pixels);
    double GetVisibleStart() const { return visibleStart_; }
    void SetVisibleStart(double seconds);
    double GetVisibleEnd() const { return visibleEnd_; }
    void SetVisibleEnd(double seconds);
    double GetPixelsPerSecond() const { return pixelsPerSecond_; }
    void SetPixelsPerSecond(double pixelsPerSecond);
    QFont GetTextFont() const { return textFont_; }
    void SetTextFont(const QFont& font);
    QColor GetBaseColor() const { return baseColor_; }
    void SetBaseColor(const QColor& color);
    QColor GetTextColor() const { return textColor_; }
    void SetTextColor(const QColor& color);

protected:
    // A new size needs a new picture.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

Q_SIGNALS:
    void offsetXChanged();
    void visibleStartChanged();
    void visibleEndChanged();
    void pixelsPerSecondChanged();
    void textFontChanged();
    void baseColorChanged();
    void textColorChanged();

private:
    double offsetX_ = 0.0;
    double visibleStart_ = 0.0;
    double visibleEnd_ = 0.0;
    double pixelsPerSecond_ = 0.0;
    QFont textFont_;
    QColor baseColor_ = QColor(Qt::white);
    QColor textColor_ = QColor(Qt::white);
};

}  // namespace quorvin::marnic
