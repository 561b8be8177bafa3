// SPDX-License-Identifier: GPL-3.0-or-later
#include "timeline_state.h"

#include <algorithm>
#include <cmath>

namespace quorvin::marnic {

namespace {

// While playing, the playhead moves a little between two ticks; beyond the view's
// end by more than this it has jumped there (a seek, a zoom), not played there.
constexpr double kJumpMargin = 0.1;
// Ahead of the middle by more than kJumpMargin, the view catches up this many
// seconds per update rather than leaping, so the eye can follow.
constexpr double kCatchUpStep = 0.035;

}  // namespace

double TimelineState::zoomedBy(double pps, double steps) {
    const double zoom = std::log2(std::max(pps, kMinimumPixelsPerSecond)) + steps;
    return std::clamp(std::exp2(zoom), kMinimumPixelsPerSecond, kMaximumPixelsPerSecond);
}

double TimelineState::scrollAfterZoom(double old_x, double old_pps, double new_pps, double anchor,
                                      double playhead, double view_width) {
    if (anchor < 0.0)
        return playhead * new_pps - view_width / 2.0;
    return old_x + anchor * (new_pps - old_pps);
}

double TimelineState::followScroll(double playhead, double content_x, double view_width,
                                   double pps) {
    if (pps <= 0.0)
        return -1.0;
    const double start = content_x / pps;
    const double width = view_width / pps;
    const double end = start + width;
    const double middle = start + width / 2.0;
    if (playhead > end + kJumpMargin)
        return (playhead - width) * pps;  // the playhead at the right edge
    if (playhead < start)
        return playhead * pps;  // at the left edge
    if (playhead < middle)
        return -1.0;  // coming towards the middle: the view waits
    if (playhead > middle + kJumpMargin)
        return (start + kCatchUpStep) * pps;
    return playhead * pps - view_width / 2.0;  // held in the middle
}

double TimelineState::clampedScroll(double x, double content_width, double view_width) {
    return std::max(0.0, std::min(content_width - view_width, std::round(x)));
}

int TimelineState::trackAt(double y) {
    return static_cast<int>(std::floor(y / kRowHeight));
}

double TimelineState::rowTopAt(double y) {
    return std::floor(y / kRowHeight) * kRowHeight;
}

double TimelineState::rowBottomAt(double y) {
    return std::ceil(y / kRowHeight) * kRowHeight;
}

void TimelineState::setMarquee(int first_track, int last_track, double start, double end,
                               int style) {
    if (first_track == marqueeFirstTrack_ && last_track == marqueeLastTrack_ &&
        start == marqueeStart_ && end == marqueeEnd_ && style == marqueeStyle_)
        return;
    marqueeFirstTrack_ = first_track;
    marqueeLastTrack_ = last_track;
    marqueeStart_ = start;
    marqueeEnd_ = end;
    marqueeStyle_ = style;
    Q_EMIT marqueeChanged();
}

void TimelineState::placeGuide(double x, bool shown) {
    guideX_ = x;
    guideShown_ = shown;
    Q_EMIT guideChanged(x, shown);
}

}  // namespace quorvin::marnic
