// SPDX-License-Identifier: GPL-3.0-or-later
#include "visible_clip_filter.h"

#include <algorithm>
#include <cmath>

#include "clip_list_view_model.h"
#include "clip_view_model.h"

namespace quorvin::marnic {

VisibleClipFilter::VisibleClipFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void VisibleClipFilter::SetVisibleStart(double seconds) {
    if (seconds == visibleStart_)
        return;
    visibleStart_ = seconds;
    Q_EMIT visibleRangeChanged();
    UpdateKeptRange();
    UpdateDrawnRange(false);
}

void VisibleClipFilter::SetVisibleEnd(double seconds) {
    if (seconds == visibleEnd_)
        return;
    visibleEnd_ = seconds;
    Q_EMIT visibleRangeChanged();
    UpdateKeptRange();
    UpdateDrawnRange(true);
}

void VisibleClipFilter::UpdateKeptRange() {
    const double width = std::max(0.0, visibleEnd_ - visibleStart_);
    // Still well inside the kept range: nothing to change.
    const double margin = width / 2.0;
    if (keptEnd_ >= keptStart_ && visibleStart_ - margin >= keptStart_ &&
        visibleEnd_ + margin <= keptEnd_)
        return;
    keptStart_ = visibleStart_ - width;
    keptEnd_ = visibleEnd_ + width;
    invalidateFilter();
}

void VisibleClipFilter::UpdateDrawnRange(bool end_set) {
    const double width = std::max(0.0, visibleEnd_ - visibleStart_);
    // A scroll sets the start, then the end: the width in between differs by the
    // scroll step, which must not count as a zoom, so the width counts once the end
    // is set.
    const bool zoomed = end_set && std::abs(width - drawnForWidth_) > 0.1 * width;
    if (drawnEnd_ >= drawnStart_ && visibleStart_ >= drawnStart_ && visibleEnd_ <= drawnEnd_ &&
        !zoomed)
        return;
    // A quarter of a view on each side: enough to scroll a few steps without drawing
    // again, little enough that a zoom step (which draws it all) stays within a frame.
    drawnStart_ = visibleStart_ - width / 4.0;
    drawnEnd_ = visibleEnd_ + width / 4.0;
    drawnForWidth_ = width;
    Q_EMIT drawnRangeChanged();
}

bool VisibleClipFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
    const QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
    const auto* clip = qobject_cast<const ClipViewModel*>(
        index.data(ClipListViewModel::ClipRole).value<QObject*>());
    if (clip == nullptr)
        return false;
    // A clip being recorded grows at the playhead: always shown.
    if (clip->GetIsRecording())
        return true;
    return clip->GetTrackRegionStart() <= keptEnd_ && clip->GetTrackRegionEnd() >= keptStart_;
}

}  // namespace quorvin::marnic
