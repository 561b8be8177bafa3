// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Basic

// A small toggle that reads "ON" or "OFF"; the owner decides what a click changes.
Button {
    id: control

    property bool isOn: false
    property color onColor: "#54cd7a"

    implicitWidth: 60
    implicitHeight: 30
    topInset: 2
    rightInset: 6
    bottomInset: 2
    leftInset: 6
    padding: 0

    contentItem: Text {
        text: control.isOn ? "ON" : "OFF"
        font.family: "Roboto"
        font.pixelSize: 11
        font.bold: true
        color: control.isOn ? "#1b1a21" : Qt.rgba(1, 1, 1, 0.8)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 3
        color: control.isOn ? control.onColor : (control.down ? "#464352" : "#33303f")
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.56)
    }
}
