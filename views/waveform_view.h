/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <vector>

#include "qml_audio_engine.h"
#include "tolvik.h"

namespace quorvin::marnic {

// The waveform of one stretch of audio (the visible part of a clip, or of the
// rendered master output with the id "cache:///master"), drawn as a level meter
// along time: one bar per pixel column rising from the bottom edge, its height
// the column's peak on a 60 dB scale after the clip's fade envelope. Columns at
// full scale fill the whole height in a warning colour.
//
// Nothing is cached: every paint asks the engine for one summary point per pixel.
// The item repaints itself when a property or its size changes; audio still being
// decoded or recorded fills in when QML calls update() as the engine reports it.
// (Repaints asked for from QML handlers made script garbage on every zoom step
// for every clip, and its collection stalled the window.)
class WaveformView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::QmlAudioEngine* audioEngine READ GetAudioEngine WRITE SetAudioEngine
                   NOTIFY audioEngineChanged)
    Q_PROPERTY(QString sourceAudioId READ GetSourceAudioId WRITE SetSourceAudioId NOTIFY
                   sourceAudioIdChanged)
    Q_PROPERTY(double sourceRegionStart READ GetSourceRegionStart WRITE SetSourceRegionStart NOTIFY
                   sourceRegionStartChanged)
    Q_PROPERTY(double sourceRegionEnd READ GetSourceRegionEnd WRITE SetSourceRegionEnd NOTIFY
                   sourceRegionEndChanged)
    Q_PROPERTY(double pixelsPerSecond READ GetPixelsPerSecond WRITE SetPixelsPerSecond NOTIFY
                   pixelsPerSecondChanged)
    Q_PROPERTY(double fullSourceRegionStart READ GetFullSourceRegionStart WRITE
                   SetFullSourceRegionStart NOTIFY fullSourceRegionStartChanged)
    Q_PROPERTY(double fullSourceRegionEnd READ GetFullSourceRegionEnd WRITE SetFullSourceRegionEnd
                   NOTIFY fullSourceRegionEndChanged)
    Q_PROPERTY(double sourceFadeInDuration READ GetSourceFadeInDuration WRITE
                   SetSourceFadeInDuration NOTIFY sourceFadeInDurationChanged)
    Q_PROPERTY(double sourceFadeOutDuration READ GetSourceFadeOutDuration WRITE
                   SetSourceFadeOutDuration NOTIFY sourceFadeOutDurationChanged)
    // The clip's own gain, in dB: the waveform shows what will be heard.
    Q_PROPERTY(double gainDb READ GetGainDb WRITE SetGainDb NOTIFY gainDbChanged)
    Q_PROPERTY(QColor waveformColor READ GetWaveformColor WRITE SetWaveformColor NOTIFY
                   waveformColorChanged)

public:
    // Columns whose level reaches full scale are drawn in this colour, whatever
    // `waveformColor` is, so clipping stands out on every track.
    static constexpr QRgb kFullScaleColor = 0xFFFFDD5C;

    explicit WaveformView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    // One summary point per pixel for the current properties, padded with silent
    // points up to the item's width (rounded up); more points than that are kept.
    std::vector<TolvikDecimatedSample> FetchDecimatedData() const;

    QmlAudioEngine* GetAudioEngine() const { return audioEngine_; }
    void SetAudioEngine(QmlAudioEngine* audioEngine);
    QString GetSourceAudioId() const { return sourceAudioId_; }
    void SetSourceAudioId(const QString& sourceAudioId);
    double GetSourceRegionStart() const { return sourceRegionStart_; }
    void SetSourceRegionStart(double seconds);
    double GetSourceRegionEnd() const { return sourceRegionEnd_; }
    void SetSourceRegionEnd(double seconds);
    double GetPixelsPerSecond() const { return pixelsPerSecond_; }
    void SetPixelsPerSecond(double pixelsPerSecond);
    double GetFullSourceRegionStart() const { return fullSourceRegionStart_; }
    void SetFullSourceRegionStart(double seconds);
    double GetFullSourceRegionEnd() const { return fullSourceRegionEnd_; }
    void SetFullSourceRegionEnd(double seconds);
    double GetGainDb() const { return gainDb_; }
    void SetGainDb(double decibels);
    double GetSourceFadeInDuration() const { return sourceFadeInDuration_; }
    void SetSourceFadeInDuration(double seconds);
    double GetSourceFadeOutDuration() const { return sourceFadeOutDuration_; }
    void SetSourceFadeOutDuration(double seconds);
    QColor GetWaveformColor() const { return waveformColor_; }
    void SetWaveformColor(const QColor& color);

protected:
    // A new size needs a new picture.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

Q_SIGNALS:
    void audioEngineChanged();
    void sourceAudioIdChanged();
    void sourceRegionStartChanged();
    void sourceRegionEndChanged();
    void pixelsPerSecondChanged();
    void fullSourceRegionStartChanged();
    void fullSourceRegionEndChanged();
    void sourceFadeInDurationChanged();
    void gainDbChanged();
    void sourceFadeOutDurationChanged();
    void waveformColorChanged();

private:
    enum class ColumnKind { Empty, Normal, FullScale };
    // One pixel column's bar: from the bottom edge up to `top` (item pixels).
    struct Column {
        ColumnKind kind = ColumnKind::Empty;
        double top = 0.0;
    };

    std::vector<Column> MeasureColumns(const std::vector<TolvikDecimatedSample>& points) const;
    void DrawColumnsAsLines(QPainter& painter, const std::vector<Column>& columns) const;
    static bool CanBlitColumns(const QPainter& painter);
    void BlitColumns(QPainter& painter, const std::vector<Column>& columns);

    // Guarded: the engine object belongs to start-up, and an item QML keeps a
    // little longer must not paint through a dangling pointer.
    QPointer<QmlAudioEngine> audioEngine_;
    QString sourceAudioId_;
    double sourceRegionStart_ = 0.0;
    double sourceRegionEnd_ = 0.0;
    double pixelsPerSecond_ = 0.0;
    double fullSourceRegionStart_ = 0.0;
    double fullSourceRegionEnd_ = 0.0;
    double sourceFadeInDuration_ = 0.0;
    double gainDb_ = 0.0;
    double sourceFadeOutDuration_ = 0.0;
    QColor waveformColor_ = QColor(255, 255, 255);
    // Reused between paints: a lane repaints often at the same size.
    QImage columnImage_;
};

}  // namespace quorvin::marnic
