/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace quorvin::marnic {

// The tracks area's geometry and its rules, in one place for QML and the tests
// (the QML singleton "Timeline"): the row height, the zoom steps and limits,
// time <-> x, y <-> track and how the view follows the playhead. Stateless: the
// zoom (pixels per second) and the scroll position are passed in.
class TimelineState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Timeline)
    QML_SINGLETON
    Q_PROPERTY(int rowHeight READ RowHeight CONSTANT)
    Q_PROPERTY(double minimumPixelsPerSecond READ MinimumPixelsPerSecond CONSTANT)
    Q_PROPERTY(double maximumPixelsPerSecond READ MaximumPixelsPerSecond CONSTANT)
    Q_PROPERTY(double defaultPixelsPerSecond READ DefaultPixelsPerSecond CONSTANT)

public:
    // Every track's height, header and lane alike.
    static constexpr int kRowHeight = 150;
    static constexpr double kMinimumPixelsPerSecond = 0.25;
    static constexpr double kMaximumPixelsPerSecond = 24000.0;
    static constexpr double kDefaultPixelsPerSecond = 24.0;

    using QObject::QObject;

    static int RowHeight() { return kRowHeight; }
    static double MinimumPixelsPerSecond() { return kMinimumPixelsPerSecond; }
    static double MaximumPixelsPerSecond() { return kMaximumPixelsPerSecond; }
    static double DefaultPixelsPerSecond() { return kDefaultPixelsPerSecond; }

    // The zoom `steps` away from `pps`: one step doubles it (fractions for the
    // wheel and pinches), within the limits.
    Q_INVOKABLE static double zoomedBy(double pps, double steps);
    // Where the view scrolls to (content x) once the zoom went from `old_pps` to
    // `new_pps`: `anchor` seconds stay where they are on screen, or, with a
    // negative anchor, the playhead comes to the middle of a view `view_width` wide.
    Q_INVOKABLE static double scrollAfterZoom(double old_x, double old_pps, double new_pps,
                                              double anchor, double playhead, double view_width);
    // Where follow mode scrolls to for the playhead at `playhead` seconds, or -1
    // to stay.
    Q_INVOKABLE static double followScroll(double playhead, double content_x, double view_width,
                                           double pps);
    // A content x the view can take: whole pixels, never before the start nor
    // past the end.
    Q_INVOKABLE static double clampedScroll(double x, double content_width, double view_width);

    Q_INVOKABLE static double timeAt(double x, double pps) { return pps > 0.0 ? x / pps : 0.0; }
    // The track under `y` (from the first lane's top); may be past the last.
    Q_INVOKABLE static int trackAt(double y);
    // The tops of the rows a span from `y1` to `y2` touches, and the bottom of the
    // last: a region always covers whole tracks, at least one.
    Q_INVOKABLE static double rowTopAt(double y);
    Q_INVOKABLE static double rowBottomAt(double y);
};

}  // namespace quorvin::marnic
