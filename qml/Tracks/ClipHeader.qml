// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import Marnic.Views
import "../Controls"

// The clip's title bar: its file's name, and the handle that moves the
// selected clips across time and tracks.
Item {
    id: root

    required property ClipViewModel clipModel
    required property real clipHeight
    // The clip's file could not be read: the title says so.
    property bool missing: false

    signal pressedOnClip()
    signal clickedOnClip()
    signal menuRequested()
    // `pixels` moved so far; the pointer more than 6 pixels below or above the clip.
    signal moved(real pixels, bool below, bool above, bool released)

    height: 20

    Text {
        objectName: "clipTitle"
        x: 6
        // Its natural width while the name fits: laying the name out again on every
        // zoom step would cost more than the rest of the clip. Narrower than an
        // ellipsis, the clip's edge cuts it.
        width: Math.max(0, Math.min(implicitWidth, root.width - 6))
        clip: true
        anchors.verticalCenter: parent.verticalCenter
        // The system font, so that names in every script render.
        font.pointSize: 10
        color: Theme.lightText
        elide: Text.ElideRight
        // The clip may be gone a moment before this item is.
        text: !root.clipModel ? ""
            : (root.missing ? "Missing: " : "") + ViewContext.getFileNameWithExtension(root.clipModel.sourceAudioId)
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    HoverHandler {
        id: hover
    }

    // The file's name whole, and what the device dropped while it was recorded.
    BorderedToolTip {
        objectName: "clipToolTip"
        visible: hover.hovered && root.clipModel !== null && !root.clipModel.isRecording
        text: root.clipModel ? root.clipModel.toolTip : ""
    }

    DragableMouseArea {
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        enabled: !Project.transport.isRecording
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton && mouse.modifiers === Qt.NoModifier)
                root.pressedOnClip()
        }
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested()
            else
                root.clickedOnClip()
        }
        // The point is in this area's coordinates, whose top is the clip's.
        onOffsetChanged: (pixels, currentPoint, isReleased) => root.moved(pixels, currentPoint.y > root.clipHeight + 6,
                                                                           currentPoint.y < -6, isReleased)
    }
}
