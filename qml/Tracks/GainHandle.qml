// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The clip's gain as a line across its waveform: higher is louder. Dragging it
// up or down changes the gain (Shift for fine steps), its value shown beside the
// pointer; the model changes once, on release.
Item {
    id: root

    // Null for a moment while the lane lets go of the clip.
    required property ClipViewModel clipModel
    // Shown while the pointer is over the clip, or whenever the gain is not 0 dB.
    required property bool clipHovered

    // The gain being dragged to, or the clip's own.
    readonly property real modelGainDb: root.clipModel ? root.clipModel.gainDb : 0
    readonly property real shownGainDb: dragArea.pressed ? dragArea.draggedDb : root.modelGainDb
    readonly property bool active: dragArea.pressed
    // The drag ended on a new gain.
    signal gainChosen(real gainDb)

    readonly property real lineY: root.clipModel
                                  ? Math.round(root.clipModel.gainLinePosition(root.shownGainDb) * (root.height - 1)) : 0

    visible: root.clipModel !== null && (root.clipHovered || root.active || root.modelGainDb !== 0)

    Rectangle {
        objectName: "gainLine"
        readonly property bool grabbed: dragArea.containsMouse || root.active
        y: grabbed ? root.lineY - 1 : root.lineY
        width: root.width
        height: grabbed ? 3 : 1
        color: Theme.warningYellow
    }

    MouseArea {
        id: dragArea
        objectName: "gainDragArea"

        property real lastY: 0
        property real startDb: 0
        property real draggedDb: 0
        // Pixels moved up without and with Shift (held as the drag began, or as the
        // pointer moves): toggling Shift mid-drag does not make the value jump.
        property real coarsePixels: 0
        property real finePixels: 0
        property bool fineFromPress: false

        y: root.lineY - 4
        width: root.width
        height: 9
        enabled: root.visible
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeVerCursor
        onPressed: mouse => {
            lastY = mapToItem(null, 0, mouse.y).y
            startDb = root.modelGainDb
            draggedDb = startDb
            coarsePixels = 0
            finePixels = 0
            fineFromPress = (mouse.modifiers & Qt.ShiftModifier) !== 0
        }
        onPositionChanged: mouse => {
            if (!pressed || !root.clipModel)
                return
            const y = mapToItem(null, 0, mouse.y).y
            if (fineFromPress || (mouse.modifiers & Qt.ShiftModifier) !== 0)
                finePixels += lastY - y
            else
                coarsePixels += lastY - y
            lastY = y
            draggedDb = root.clipModel.draggedGainDb(startDb, coarsePixels, finePixels)
        }
        onReleased: {
            if (draggedDb !== startDb && root.clipModel)
                root.gainChosen(draggedDb)
        }
    }

    Rectangle {
        objectName: "gainLabel"
        visible: root.active || dragArea.containsMouse
        x: Math.max(0, Math.min(root.width - width, dragArea.mouseX + 10))
        y: root.lineY > height + 4 ? root.lineY - height - 3 : root.lineY + 4
        width: gainText.implicitWidth + 8
        height: gainText.implicitHeight + 4
        radius: 2
        color: Theme.recessedBackground

        Text {
            id: gainText
            anchors.centerIn: parent
            text: root.clipModel ? root.clipModel.gainDbText(root.shownGainDb) : ""
            color: Theme.lightText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }
}
