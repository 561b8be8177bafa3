// SPDX-License-Identifier: GPL-3.0-or-later
#include "waveform_view.h"

#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "changed_value.h"

namespace quorvin::marnic {

namespace {

// A one-pixel line whatever the painter's transformation, as each column is.
QPen ColumnPen(const QColor& color) {
    QPen pen(color, 1.0);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

WaveformView::WaveformView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Columns beyond the right edge (the engine may answer more points than the
    // item is wide) must not spill over the neighbouring clip.
    setClip(true);
    setSmooth(false);
}

std::vector<TolvikDecimatedSample> WaveformView::FetchDecimatedData() const {
    std::vector<TolvikDecimatedSample> points;
    if (audioEngine_ != nullptr) {
        points = audioEngine_->GetDecimatedData(sourceAudioId_, sourceRegionStart_,
                                                sourceRegionEnd_, pixelsPerSecond_);
    }
    // Audio not yet decoded, an unknown id or a region past the source's end
    // answer fewer points; silent ones draw nothing.
    const double width = std::max(0.0, std::ceil(this->width()));
    const auto columns = static_cast<std::size_t>(width);
    if (points.size() < columns)
        points.resize(columns, TolvikDecimatedSample{0.0f, 0.0f});
    return points;
}

void WaveformView::paint(QPainter* painter) {
    // QML always binds a positive zoom and the engine singleton before the first
    // paint; anything else has no sensible picture.
    if (audioEngine_ == nullptr || !(pixelsPerSecond_ > 0.0) || !std::isfinite(pixelsPerSecond_))
        return;
    const std::vector<Column> columns = MeasureColumns(FetchDecimatedData());
    if (CanBlitColumns(*painter))
        BlitColumns(*painter, columns);
    else
        DrawColumnsAsLines(*painter, columns);
}

std::vector<WaveformView::Column> WaveformView::MeasureColumns(
    const std::vector<TolvikDecimatedSample>& points) const {
    const double secondsPerPixel = 1.0 / pixelsPerSecond_;
    const double fadeInEnd = fullSourceRegionStart_ + sourceFadeInDuration_;
    const double fadeOutStart = fullSourceRegionEnd_ - sourceFadeOutDuration_;
    const double h = height();
    // Not the engine's decibel conversion, which calls -60 dB silence: a clip
    // turned all the way down still plays, faintly.
    const auto clipGain = static_cast<float>(std::pow(10.0, gainDb_ / 20.0));

    std::vector<Column> columns(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = static_cast<double>(i) * secondsPerPixel + sourceRegionStart_;
        const auto gain =
            static_cast<float>(tolvik_region_envelope_calculate_gain(
                t, fullSourceRegionStart_, fullSourceRegionEnd_, fadeInEnd, fadeOutStart)) *
            clipGain;
        const float peak =
            std::max(std::fabs(points[i].max * gain), std::fabs(points[i].min * gain));
        const float level = tolvik_normalize_decibel(tolvik_magnitude_to_decibel(peak));

        if (level >= 1.0f) {
            if (h != 0.0)
                columns[i] = Column{ColumnKind::FullScale, 0.0};
        } else {
            const double y = (1.0 - static_cast<double>(level)) * h;
            // A silent column (or a NaN level, which no comparison passes) draws nothing.
            if (y < h)
                columns[i] = Column{ColumnKind::Normal, y};
        }
    }
    return columns;
}

void WaveformView::DrawColumnsAsLines(QPainter& painter, const std::vector<Column>& columns) const {
    const double h = height();
    const QPen fullScalePen = ColumnPen(QColor::fromRgba(kFullScaleColor));
    const QPen normalPen = ColumnPen(waveformColor_);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kind == ColumnKind::Empty)
            continue;
        painter.setPen(columns[i].kind == ColumnKind::FullScale ? fullScalePen : normalPen);
        const auto x = static_cast<double>(i);
        const QLineF line(x, h, x, columns[i].top);
        painter.drawLines(&line, 1);
    }
}

// The raster engine sets a one-pixel vertical line pixel by pixel, which for a
// full-HD lane costs more than the whole frame budget. When the painter maps
// item pixels one to one onto device pixels, the same pixels are set row by row
// in an image that is then blended in one call. Any other painter (a scaled one
// on a high-density screen, a GPU engine, another composition) gets the lines.
bool WaveformView::CanBlitColumns(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

void WaveformView::BlitColumns(QPainter& painter, const std::vector<Column>& columns) {
    const double h = height();
    if (columns.empty() || !(h > 0.0) || !std::isfinite(h))
        return;
    // An aliased one-pixel line from (x, h) up to (x, y) sets the pixels of rows
    // floor(y) ... floor(h) in column x; the image holds rows 0 ... floor(h).
    const int rows = static_cast<int>(std::floor(h)) + 1;
    const int width = static_cast<int>(columns.size());
    if (columnImage_.width() != width || columnImage_.height() != rows)
        columnImage_ = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
    // An image too large to allocate comes back null; the lines need no memory.
    if (columnImage_.isNull()) {
        DrawColumnsAsLines(painter, columns);
        return;
    }

    const QRgb fullScale = qPremultiply(kFullScaleColor);
    const QRgb normal = qPremultiply(waveformColor_.rgba());
    std::vector<int> firstRow(columns.size());
    std::vector<QRgb> color(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        firstRow[i] = columns[i].kind == ColumnKind::Empty
                          ? rows
                          : static_cast<int>(std::floor(columns[i].top));
        color[i] = columns[i].kind == ColumnKind::FullScale ? fullScale : normal;
    }
    for (int row = 0; row < rows; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(columnImage_.scanLine(row));
        for (int x = 0; x < width; ++x)
            pixels[x] = row >= firstRow[static_cast<std::size_t>(x)]
                            ? color[static_cast<std::size_t>(x)]
                            : QRgb{0};
    }
    painter.drawImage(QPointF(0.0, 0.0), columnImage_);
}

void WaveformView::SetAudioEngine(QmlAudioEngine* audioEngine) {
    if (audioEngine_ == audioEngine)
        return;
    audioEngine_ = audioEngine;
    Q_EMIT audioEngineChanged();
    update();
}

void WaveformView::SetSourceAudioId(const QString& sourceAudioId) {
    if (StoreIfChanged(sourceAudioId_, sourceAudioId)) {
        Q_EMIT sourceAudioIdChanged();
        update();
    }
}

void WaveformView::SetSourceRegionStart(double seconds) {
    if (StoreIfChanged(sourceRegionStart_, seconds)) {
        Q_EMIT sourceRegionStartChanged();
        update();
    }
}

void WaveformView::SetSourceRegionEnd(double seconds) {
    if (StoreIfChanged(sourceRegionEnd_, seconds)) {
        Q_EMIT sourceRegionEndChanged();
        update();
    }
}

void WaveformView::SetPixelsPerSecond(double pixelsPerSecond) {
    if (StoreIfChanged(pixelsPerSecond_, pixelsPerSecond)) {
        Q_EMIT pixelsPerSecondChanged();
        update();
    }
}

void WaveformView::SetFullSourceRegionStart(double seconds) {
    if (StoreIfChanged(fullSourceRegionStart_, seconds)) {
        Q_EMIT fullSourceRegionStartChanged();
        update();
    }
}

void WaveformView::SetFullSourceRegionEnd(double seconds) {
    if (StoreIfChanged(fullSourceRegionEnd_, seconds)) {
        Q_EMIT fullSourceRegionEndChanged();
        update();
    }
}

void WaveformView::SetSourceFadeInDuration(double seconds) {
    if (StoreIfChanged(sourceFadeInDuration_, seconds)) {
        Q_EMIT sourceFadeInDurationChanged();
        update();
    }
}

void WaveformView::SetGainDb(double decibels) {
    if (StoreIfChanged(gainDb_, decibels)) {
        Q_EMIT gainDbChanged();
        update();
    }
}

void WaveformView::SetSourceFadeOutDuration(double seconds) {
    if (StoreIfChanged(sourceFadeOutDuration_, seconds)) {
        Q_EMIT sourceFadeOutDurationChanged();
        update();
    }
}

void WaveformView::SetWaveformColor(const QColor& color) {
    if (StoreIfChanged(waveformColor_, color)) {
        Q_EMIT waveformColorChanged();
        update();
    }
}

void WaveformView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

}  // namespace quorvin::marnic
