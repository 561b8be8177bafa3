// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import Marnic.Views
import "../Controls"

// The whole project in miniature, with the part in view and the playhead marked.
// Pressing or dragging on it asks the owner to centre the view on that time.
Rectangle {
    id: root

    readonly property real endOfProject: Project.endOfProjectInSeconds
    // Pixels of the map per second of the project.
    readonly property real mapScale: root.endOfProject > 0 ? map.width / root.endOfProject : 0

    signal centreRequested(real seconds)

    // The project time under a point of the map.
    function secondsAt(x: real): real {
        return root.mapScale > 0 ? Math.max(0, Math.min(map.width, x)) / root.mapScale : 0
    }

    implicitHeight: 46
    color: Theme.recessedBackground

    Item {
        id: map
        objectName: "map"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 3
        anchors.bottomMargin: 3

        ProjectMiniMapView {
            id: miniMapView
            anchors.fill: parent
            project: Project
        }

        Rectangle {
            objectName: "visibleRange"
            x: Project.timelineVisibleStart * root.mapScale
            width: Math.max(3, (Project.timelineVisibleEnd - Project.timelineVisibleStart) * root.mapScale)
            height: parent.height
            color: Qt.rgba(1, 1, 1, 0.16)
        }

        Rectangle {
            objectName: "playheadLine"
            x: Math.round(Project.transport.playheadPositionInSeconds * root.mapScale) - 1
            width: 3
            height: parent.height
            color: "#ffffff"
        }
    }

    // The whole strip takes the pointer; presses in the margins count as the
    // nearest end.
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            Project.transport.turnOffPlayheadFollowModeIfNeeded()
            root.centreRequested(root.secondsAt(mouse.x - map.x))
        }
        onPositionChanged: mouse => {
            Project.transport.turnOffPlayheadFollowModeIfNeeded()
            root.centreRequested(root.secondsAt(mouse.x - map.x))
        }
    }

    // Clips grow while recording and move under edits; the map is cheap to redraw.
    Timer {
        interval: 200
        repeat: true
        running: root.visible
        onTriggered: miniMapView.update()
    }
}
