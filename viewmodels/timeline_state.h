/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace quorvin::marnic {

// The tracks area's geometry and its rules, in one place for QML and the tests
// (the QML singleton "Timeline"): the row height, the zoom steps and limits,
// time <-> x, y <-> track and how the view follows the playhead. The zoom (pixels
// per second) and the scroll position are passed in; the only state is what one
// gesture shows across items it does not own: the rectangle a marquee drag covers
// (each clip highlights itself under it) and a dragged chapter's guide line
// through the lanes.
class TimelineState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Timeline)
    QML_SINGLETON
    Q_PROPERTY(int rowHeight READ RowHeight CONSTANT)
    Q_PROPERTY(double minimumPixelsPerSecond READ MinimumPixelsPerSecond CONSTANT)
    Q_PROPERTY(double maximumPixelsPerSecond READ MaximumPixelsPerSecond CONSTANT)
    Q_PROPERTY(double defaultPixelsPerSecond READ DefaultPixelsPerSecond CONSTANT)
    // The marquee under way: the tracks and the time span it covers and what it
    // will do to the clips there (SelectionStyle; Empty: no marquee).
    Q_PROPERTY(int marqueeFirstTrack READ MarqueeFirstTrack NOTIFY marqueeChanged)
    Q_PROPERTY(int marqueeLastTrack READ MarqueeLastTrack NOTIFY marqueeChanged)
    Q_PROPERTY(double marqueeStart READ MarqueeStart NOTIFY marqueeChanged)
    Q_PROPERTY(double marqueeEnd READ MarqueeEnd NOTIFY marqueeChanged)
    Q_PROPERTY(int marqueeStyle READ MarqueeStyle NOTIFY marqueeChanged)
    // A dragged chapter's guide: its x in the lanes' content, and whether it shows.
    Q_PROPERTY(double guideX READ GuideX NOTIFY guideChanged)
    Q_PROPERTY(bool guideShown READ GuideShown NOTIFY guideChanged)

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

    int MarqueeFirstTrack() const { return marqueeFirstTrack_; }
    int MarqueeLastTrack() const { return marqueeLastTrack_; }
    double MarqueeStart() const { return marqueeStart_; }
    double MarqueeEnd() const { return marqueeEnd_; }
    int MarqueeStyle() const { return marqueeStyle_; }
    Q_INVOKABLE void setMarquee(int first_track, int last_track, double start, double end,
                                int style);
    Q_INVOKABLE void clearMarquee() { setMarquee(0, -1, 0.0, 0.0, 0); }
    double GuideX() const { return guideX_; }
    bool GuideShown() const { return guideShown_; }
    Q_INVOKABLE void placeGuide(double x, bool shown);

Q_SIGNALS:
    void marqueeChanged();
    // Every placement is told, the same one again too: the guide follows a drag.
    void guideChanged(double x, bool shown);

private:
    int marqueeFirstTrack_ = 0;
    int marqueeLastTrack_ = -1;
    double marqueeStart_ = 0.0;
    double marqueeEnd_ = 0.0;
    int marqueeStyle_ = 0;
    double guideX_ = 0.0;
    bool guideShown_ = false;
};

}  // namespace quorvin::marnic
