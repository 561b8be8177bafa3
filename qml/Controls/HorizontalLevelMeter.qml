// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import "../Fonts"

// The master output's stereo meter with its gain slider and a decibel scale
// below (60 at the left to 0 at the right). Dragging the slider reports the new
// gain with gainUpdated() and leaves `gain` to the binding of its owner.
Item {
    id: root

    property int channelCount: 2
    property real leftAvg: 0
    property real leftPeak: 0
    property real rightAvg: 0
    property real rightPeak: 0
    property real gain: 0

    signal gainUpdated(real gain)

    // The gain a pointer at `position` on the slider stands for.
    function gainAt(position: real): real {
        return Math.max(0, Math.min(1, (position + 1) / slider.width))
    }

    readonly property int markCount: 16

    implicitWidth: 240
    implicitHeight: 44

    Item {
        id: slider
        objectName: "slider"
        x: 0
        y: 2
        width: root.width
        height: 18

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 2

            LevelIndicator {
                width: parent.width
                height: 6
                avgLevel: root.leftAvg
                peakLevel: root.leftPeak
            }

            LevelIndicator {
                visible: root.channelCount >= 2
                width: parent.width
                height: 6
                avgLevel: root.rightAvg
                peakLevel: root.rightPeak
            }
        }

        Rectangle {
            x: Math.round(root.gain * slider.width) - 1 - width / 2
            width: 5
            height: slider.height
            radius: 2
            color: Theme.lightText
            border.width: 1
            border.color: Theme.separator
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            onPressed: (mouse) => root.gainUpdated(root.gainAt(mouse.x))
            onPositionChanged: (mouse) => root.gainUpdated(root.gainAt(mouse.x))
        }
    }

    Repeater {
        model: root.markCount

        delegate: Item {
            id: mark

            required property int index

            x: Math.round(index * (root.width - 1) / (root.markCount - 1))
            y: slider.y + slider.height + 2

            Rectangle {
                width: 1
                height: mark.index % 3 === 0 ? 4 : 2
                color: Theme.secondaryText
            }

            Text {
                objectName: "scaleLabel"
                visible: mark.index % 3 === 0
                x: -width / 2
                y: 5
                text: 60 - mark.index * 4
                color: Theme.secondaryText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(7)
            }
        }
    }
}
