// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The device input a track records, small enough for the header's switch column:
// "In 2" or "In 1+2", red when the device lacks it. Its list picks another input
// or stereo pair; a choice goes to the track and comes back through the bindings.
ComboBox {
    id: root

    required property TrackViewModel track
    // The track goes a moment before the box does when the tracks reload: the box
    // then shows nothing rather than fail.
    readonly property bool inputAvailable: !root.track || root.track.inputAvailable
    readonly property int chosenIndex: root.track ? root.track.inputChoiceIndex : -1

    // The takes' inputs are fixed once they run.
    enabled: !Project.transport.isRecording
    // Clicks leave the focus where it was, as the other switches do; Tab reaches it.
    focusPolicy: Qt.TabFocus
    implicitWidth: 38
    implicitHeight: 18
    leftPadding: 3
    rightPadding: 9
    topPadding: 0
    bottomPadding: 0
    model: root.track ? root.track.inputChoices : []
    currentIndex: root.chosenIndex
    displayText: root.track ? root.track.inputLabel : ""
    font.family: Fonts.robotoBold.font.family
    font.weight: Font.Bold
    font.pointSize: Fonts.portableFontPointSize(7)

    onActivated: index => {
        root.track.chooseInput(index)
        // The box moved on by itself; show the track's input again.
        currentIndex = Qt.binding(() => root.chosenIndex)
    }

    contentItem: Text {
        objectName: "inputLabel"
        text: root.displayText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: root.inputAvailable ? Theme.secondaryText : Theme.recordRed
        opacity: root.enabled ? 1 : 0.4
        font: root.font
    }

    // A small downward triangle: a square turned on its corner, its top half hidden.
    indicator: Item {
        x: root.width - width - 3
        y: (root.height - height) / 2 + 1
        width: 5
        height: 3
        clip: true

        Rectangle {
            x: 0.5
            y: -2
            width: 4
            height: 4
            rotation: 45
            color: root.inputAvailable ? Theme.secondaryText : Theme.recordRed
            opacity: root.enabled ? 1 : 0.4
        }
    }

    background: Rectangle {
        radius: 4
        color: root.pressed || root.popup.visible ? Theme.buttonFace : "transparent"
        border.width: 1
        border.color: root.inputAvailable ? Theme.frameBorder : Theme.recordRed
    }

    delegate: ItemDelegate {
        id: entry

        required property int index
        required property string modelData

        objectName: "inputChoice"
        width: root.popup.width
        height: 22
        highlighted: root.highlightedIndex === entry.index
        contentItem: Text {
            text: entry.modelData
            color: entry.index === root.chosenIndex ? Theme.accentGreen : Theme.lightText
            verticalAlignment: Text.AlignVCenter
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        background: Rectangle {
            color: entry.highlighted || entry.hovered ? Theme.buttonFace : Theme.recessedBackground
        }
    }

    popup.width: 96
    popup.background: Rectangle {
        color: Theme.recessedBackground
        border.color: Theme.separator
    }

    FocusRing {}

    BorderedToolTip {
        visible: root.hovered && !root.popup.visible
        text: root.track ? root.track.inputToolTip : ""
    }
}
