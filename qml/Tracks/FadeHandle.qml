// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import "../Controls"

// An 8 × 8 square at the top of a clip whose horizontal drag sets a fade's
// length: the owner turns the pixels into seconds and commits on release.
Rectangle {
    id: root

    // Pixels dragged so far, positive to the right; 0 when not dragging.
    property real dragPixels: 0

    readonly property bool active: dragArea.pressed

    signal released(real pixels)

    width: 8
    height: 8
    color: Theme.lightText
    border.color: "#000000"

    MouseArea {
        id: dragArea
        anchors.fill: parent
        anchors.margins: -3
        cursorShape: Qt.SizeHorCursor
        property real pressX: 0
        onPressed: mouse => pressX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => root.dragPixels = mapToItem(null, mouse.x, 0).x - pressX
        onReleased: {
            const pixels = root.dragPixels
            root.dragPixels = 0
            root.released(pixels)
        }
    }
}
