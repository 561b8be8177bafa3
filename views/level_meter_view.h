/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>

namespace quorvin::marnic {

// One meter bar: the average level fills the bar from its start (the bottom of a
// vertical one), the peak level is a one-pixel line, and both turn the warning
// colour, then the clip colour, as the peak nears full scale. Levels are
// normalised decibels (0 … 1) and change with every tick of the window while
// input arrives; the bar asks for a new frame only when what it draws moved by
// a pixel or changed colour, and then only its own nodes are redrawn.
class LevelMeterView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double avgLevel READ GetAvgLevel WRITE SetAvgLevel NOTIFY avgLevelChanged)
    Q_PROPERTY(double peakLevel READ GetPeakLevel WRITE SetPeakLevel NOTIFY peakLevelChanged)
    Q_PROPERTY(bool vertical READ IsVertical WRITE SetVertical NOTIFY verticalChanged)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor_ WRITE SetBackgroundColor NOTIFY
                   colorsChanged)
    Q_PROPERTY(QColor levelColor MEMBER levelColor_ WRITE SetLevelColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor warningColor MEMBER warningColor_ WRITE SetWarningColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor clipColor MEMBER clipColor_ WRITE SetClipColor NOTIFY colorsChanged)

public:
    // What a bar draws, in whole pixels along its length.
    struct Drawn {
        int level = 0;  // the filled length
        int peak = 0;   // the peak line's far edge; 0: no line
        int zone = 0;   // 0 level colour, 1 warning, 2 clip
        bool operator==(const Drawn&) const = default;
    };
    static Drawn DrawnFor(double avgLevel, double peakLevel, double extent);

    explicit LevelMeterView(QQuickItem* parent = nullptr);

    double GetAvgLevel() const { return avgLevel_; }
    void SetAvgLevel(double level);
    double GetPeakLevel() const { return peakLevel_; }
    void SetPeakLevel(double level);
    bool IsVertical() const { return vertical_; }
    void SetVertical(bool vertical);
    void SetBackgroundColor(const QColor& color);
    void SetLevelColor(const QColor& color);
    void SetWarningColor(const QColor& color);
    void SetClipColor(const QColor& color);

    Drawn GetDrawn() const { return drawn_; }
    // How often the bar asked for a new frame (tests).
    int GetRepaintRequests() const { return repaintRequests_; }

Q_SIGNALS:
    void avgLevelChanged();
    void peakLevelChanged();
    void verticalChanged();
    void colorsChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void Redraw(bool always);
    void SetColor(QColor& member, const QColor& color);

    double avgLevel_ = 0.0;
    double peakLevel_ = 0.0;
    bool vertical_ = false;
    QColor backgroundColor_;
    QColor levelColor_;
    QColor warningColor_;
    QColor clipColor_;
    Drawn drawn_;
    int repaintRequests_ = 0;
};

}  // namespace quorvin::marnic
