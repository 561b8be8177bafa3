// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"

// The playhead: a white line with a knob on top that drags it along the view.
Item {
    id: root

    required property real pixelsPerSecond
    // The lanes' horizontal scroll position, their left edge in the parent's
    // coordinates and their width.
    required property real scrollX
    required property real originX
    required property real viewWidth

    x: root.originX + Math.round(Project.transport.playheadPositionInSeconds * root.pixelsPerSecond) - root.scrollX
    width: 1

    Rectangle {
        width: 1
        height: parent.height
        color: "#ffffff"
    }

    Rectangle {
        objectName: "playheadKnob"
        x: -8
        y: -8
        width: 17
        height: 17
        radius: 8
        color: Project.transport.isRecording ? "#ff6e6e" : (Project.transport.isPlaying ? "#54cd7a" : "#6275f5")

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeHorCursor
            onPositionChanged: mouse => {
                if (!pressed || root.parent === null)
                    return
                const inParent = mapToItem(root.parent, mouse.x, 0).x
                const inView = Math.max(0, Math.min(root.viewWidth, inParent - root.originX))
                Project.transport.playheadPositionInSeconds = (inView + root.scrollX) / root.pixelsPerSecond
            }
        }
    }
}
