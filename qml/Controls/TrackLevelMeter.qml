// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import "../Fonts"

// A track's vertical meter with its gain slider, a decibel scale beside it (0 at
// the top to 60 at the bottom) and a caption below. Dragging the slider moves the
// gain from where it was, 0.5 dB per pixel (0.1 dB with Shift), reports the new
// gain with gainUpdated() and leaves `gain` to the binding of its owner.
Item {
    id: root

    property int channelCount: 2
    property real leftAvg: 0
    property real leftPeak: 0
    property real rightAvg: 0
    property real rightPeak: 0
    property real gain: 0
    property string text: ""

    signal gainUpdated(real gain)

    // Gains are normalised decibels: 0 ... 1 spans this many decibels.
    readonly property real decibelRange: 60

    readonly property int markCount: 11

    implicitWidth: 36
    implicitHeight: 120

    Item {
        id: slider
        objectName: "slider"
        x: 2
        y: 4
        width: 14
        height: root.height - caption.height - 10

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            spacing: 2

            LevelIndicator {
                orientation: Qt.Vertical
                width: 4
                height: parent.height
                avgLevel: root.leftAvg
                peakLevel: root.leftPeak
            }

            LevelIndicator {
                visible: root.channelCount >= 2
                orientation: Qt.Vertical
                width: 4
                height: parent.height
                avgLevel: root.rightAvg
                peakLevel: root.rightPeak
            }
        }

        Rectangle {
            y: slider.height - Math.round(root.gain * slider.height) - height / 2
            width: slider.width
            height: 5
            radius: 2
            color: Theme.lightText
            border.width: 1
            border.color: Theme.separator
        }

        MouseArea {
            // The gain as dragged so far, where the pointer was last, and whether
            // the drag began with Shift held (fine steps throughout).
            property real dragGain: 0
            property real lastY: 0
            property bool fineFromPress: false

            anchors.fill: parent
            preventStealing: true
            onPressed: (mouse) => {
                dragGain = root.gain
                lastY = mouse.y
                fineFromPress = (mouse.modifiers & Qt.ShiftModifier) !== 0
            }
            onPositionChanged: (mouse) => {
                if (mouse.y === lastY)
                    return
                const fine = fineFromPress || (mouse.modifiers & Qt.ShiftModifier) !== 0
                const decibelsPerPixel = fine ? 0.1 : 0.5
                dragGain = Math.max(0, Math.min(1, dragGain - (mouse.y - lastY) * decibelsPerPixel / root.decibelRange))
                lastY = mouse.y
                root.gainUpdated(dragGain)
            }
        }
    }

    Repeater {
        model: root.markCount

        delegate: Item {
            id: mark

            required property int index

            x: slider.x + slider.width + 2
            y: slider.y + Math.round(index * (slider.height - 1) / (root.markCount - 1))

            Rectangle {
                width: mark.index % 2 === 0 ? 4 : 2
                height: 1
                color: Theme.secondaryText
            }

            Text {
                objectName: "scaleLabel"
                visible: mark.index % 2 === 0
                x: 6
                y: -height / 2
                text: mark.index * 6
                color: Theme.secondaryText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(6)
            }
        }
    }

    Text {
        id: caption
        anchors.bottom: parent.bottom
        x: slider.x + (slider.width - width) / 2
        text: root.text
        color: Theme.secondaryText
        font.family: Fonts.robotoBold.font.family
        font.weight: Font.Bold
        font.pointSize: Fonts.portableFontPointSize(7)
    }
}
