// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import "../Fonts"

// A titled frame around a group of rows (the export, preferences and about
// windows). Children go inside the frame, 12 pixels from its edges.
Item {
    id: root

    property string title: ""
    property color color: "#1f1d26"
    default property alias content: body.data

    implicitWidth: body.childrenRect.width + 24
    implicitHeight: titleText.implicitHeight + 6 + body.childrenRect.height + 24

    Text {
        id: titleText
        text: root.title
        color: Theme.secondaryText
        font.family: Fonts.robotoBold.font.family
        font.weight: Font.Bold
        font.pointSize: Fonts.portableFontPointSize(11)
    }

    Rectangle {
        anchors.top: titleText.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        radius: 4
        color: root.color
        border.width: 1
        border.color: Theme.separator

        Item {
            id: body
            anchors.fill: parent
            anchors.margins: 12
        }
    }
}
