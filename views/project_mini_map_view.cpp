// SPDX-License-Identifier: GPL-3.0-or-later
#include "project_mini_map_view.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dovren.h"

namespace quorvin::marnic {

namespace {

// Rows stay readable with few tracks and never vanish with many; tracks that
// do not fit fall off the bottom.
constexpr double kMinimumRowHeight = 1.0;
constexpr double kMaximumRowHeight = 6.0;
constexpr double kRowGap = 1.0;
// A clip shorter than a pixel still shows.
constexpr double kMinimumClipWidth = 1.0;
constexpr double kSeparatorWidth = 1.0;

void FillEach(QPainter& painter, const std::vector<QRectF>& rects, QRgb color) {
    painter.setBrush(QBrush(QColor::fromRgba(color)));
    for (const QRectF& rect : rects)
        painter.drawRects(&rect, 1);
}

// A one-pixel separator after each clip keeps touching clips apart.
void FillSeparators(QPainter& painter, const std::vector<QRectF>& rects) {
    painter.setBrush(QBrush(QColor::fromRgba(ProjectMiniMapView::kSeparatorColor)));
    for (const QRectF& rect : rects) {
        // The separator starts just past the clip's right edge, so it covers the first pixel of a
        // clip that begins there.
        const QRectF separator(rect.x() + rect.width(), rect.y(), kSeparatorWidth, rect.height());
        painter.drawRects(&separator, 1);
    }
}

}  // namespace

ProjectMiniMapView::ProjectMiniMapView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ProjectMiniMapView::paint(QPainter* painter) {
    // The project pointer is guarded, so a view model destroyed elsewhere reads as null here and
    // nothing is painted.
    if (project_ == nullptr)
        return;
    const double end = project_->GetEndOfProjectInSeconds();
    // The negated test also turns away NaN; a zero end would make the scale below divide by zero.
    if (!(end > 0.0) || !std::isfinite(end))
        return;
    DovrenController* const controller = &project_->GetDataModelController();
    const std::uint64_t trackCount = dovren_controller_get_number_of_tracks(controller);
    if (trackCount == 0)
        return;

    const double n = static_cast<double>(trackCount);
    const double scale = width() / end;
    // One pixel of gap per boundary is taken off before sharing the height: 40 px and 4 tracks
    // give (40 - 3) / 4 = 9.25, clamped to 6; 20 px and 30 tracks give a negative share, clamped
    // to 1.
    const double rowHeight =
        std::round(std::clamp((height() - (n - 1.0)) / n, kMinimumRowHeight, kMaximumRowHeight));
    // With 6-pixel rows the pitch is 7, so track 2 starts at y = 14.
    const double rowPitch = rowHeight + kRowGap;

    std::vector<QRectF> normal;
    std::vector<QRectF> selected;
    std::vector<QRectF> recording;
    for (std::uint64_t trackIndex = 0; trackIndex < trackCount; ++trackIndex) {
        const std::uint64_t trackId =
            dovren_controller_get_track_id_at_index(controller, trackIndex);
        const std::uint64_t clipCount = dovren_controller_get_number_of_clips(controller, trackId);
        for (std::uint64_t i = 0; i < clipCount; ++i) {
            const std::uint64_t clipId =
                dovren_controller_get_clip_id_at_index(controller, trackId, i);
            const DovrenAudioRegion region = dovren_clip_get_track_region(controller, clipId);
            // A 0.01 s clip at 10 px/s would be 0.1 px wide and is widened to 1.
            const QRectF rect(region.from * scale, static_cast<double>(trackIndex) * rowPitch,
                              std::max(kMinimumClipWidth, (region.to - region.from) * scale),
                              rowHeight);
            // A take being recorded shows as such even when it is also selected.
            if (dovren_clip_is_recording(controller, clipId))
                recording.push_back(rect);
            else if (dovren_clip_is_selected(controller, clipId))
                selected.push_back(rect);
            else
                normal.push_back(rect);
        }
    }

    // Without a pen only the brush fills, so rectangles get no outline that would widen them.
    painter->setPen(Qt::NoPen);
    // Groups are painted in order normal, selected, recording, so recording clips end up on top
    // and never get a separator.
    FillEach(*painter, normal, kNormalClipColor);
    FillSeparators(*painter, normal);
    FillEach(*painter, selected, kSelectedClipColor);
    FillSeparators(*painter, selected);
    FillEach(*painter, recording, kRecordingClipColor);
}

void ProjectMiniMapView::SetProject(ProjectViewModel* project) {
    // Setting the same project again emits no signal.
    if (project_ == project)
        return;
    project_ = project;
    Q_EMIT projectChanged();
}

}  // namespace quorvin::marnic
