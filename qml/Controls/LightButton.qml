// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import "../Fonts"

// A small outlined text toggle (a track's SOLO and MUTE). Highlighted, its text,
// border and fill take `highlightColor` at falling strengths. Tab reaches it (a
// green ring shows the focus); Space, Return or Enter click it.
Item {
    id: root

    property string text: ""
    property bool highlighted: false
    property color highlightColor: Theme.accentGreen
    property string toolTipText: ""

    signal clicked()

    function withAlpha(base: color, alpha: real): color {
        return Qt.rgba(base.r, base.g, base.b, alpha)
    }

    implicitWidth: 28
    implicitHeight: 16
    activeFocusOnTab: root.visible

    // Space belongs to the play shortcut except while a button has the focus.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Space
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        root.clicked()
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.highlighted ? root.withAlpha(root.highlightColor, 0.16) : "transparent"
        border.width: 1
        border.color: root.highlighted ? root.withAlpha(root.highlightColor, 0.32) : Theme.frameBorder

        Text {
            anchors.centerIn: parent
            text: root.text
            color: root.highlighted ? root.withAlpha(root.highlightColor, 0.8) : Theme.secondaryText
            font.family: Fonts.robotoBold.font.family
            font.weight: Font.Bold
            font.pointSize: Fonts.portableFontPointSize(7)
        }
    }

    FocusRing {}

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    BorderedToolTip {
        visible: mouseArea.containsMouse && text !== ""
        text: root.toolTipText
    }
}
