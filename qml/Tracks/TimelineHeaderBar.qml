// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import Marnic.Views
import "../Controls"

// Above the lanes: the time ruler and the chapter track, scrolled with the lanes.
Item {
    id: root

    required property Flickable lanes
    required property real pixelsPerSecond

    clip: true

    TimeRulerView {
        anchors.fill: parent
        visible: width >= 1 && height >= 1
        offsetX: root.lanes.contentX
        visibleStart: Project.timelineVisibleStart
        visibleEnd: Project.timelineVisibleEnd
        pixelsPerSecond: root.pixelsPerSecond
        baseColor: Theme.lightText
        textColor: Theme.secondaryText
    }

    // The chapters, in the lanes' time.
    ChapterMarkerArea {
        objectName: "chapterTrack"
        x: -root.lanes.contentX
        width: root.lanes.contentWidth
        height: 39
        pixelsPerSecond: root.pixelsPerSecond
    }
}
