// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Basic

// A linear slider that marks its default value and the span from the default to
// the current value. Two presses on the knob within 300 ms ask for the default.
Slider {
    id: control

    property real defaultValue: 0
    property color accentColor: "#54cd7a"

    signal resetToDefaultRequested()

    padding: 0
    implicitHeight: 20

    function positionOf(v) {
        return to === from ? 0 : (v - from) / (to - from)
    }

    background: Item {
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        height: control.availableHeight

        // The track; what is drawn on it and above it is placed by its size.
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(0, 0, 0, 0.32)

            Rectangle {
                readonly property real a: control.positionOf(control.defaultValue) * parent.width
                readonly property real b: control.visualPosition * parent.width
                x: Math.min(a, b)
                width: Math.abs(b - a)
                height: parent.height
                radius: 3
                color: control.accentColor
            }
        }

        Rectangle {
            x: control.positionOf(control.defaultValue) * parent.width
            y: (parent.height - 6) / 2 - 8 - height
            width: 1
            height: 4
            color: Qt.rgba(1, 1, 1, 0.32)
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 17
        height: 17
        radius: width / 2
        color: control.pressed ? "#464352" : "#33303f"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.56)

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        MouseArea {
            property double lastPress: 0
            anchors.fill: parent
            onPressed: (mouse) => {
                const now = Date.now()
                if (now - lastPress <= 300) {
                    lastPress = 0
                    mouse.accepted = true
                    control.resetToDefaultRequested()
                } else {
                    lastPress = now
                    // A single press belongs to the slider.
                    mouse.accepted = false
                }
            }
        }
    }
}
