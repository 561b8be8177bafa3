// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The raised push button used everywhere. A press reports mouseDown(), a click
// mouseUp(); the owner decides what they change and sets `active` to show a
// state that is on (the face then takes `activeColor`). A disabled button still
// shows its tooltip, which often tells why it is disabled. Tab reaches it (a
// green ring shows where the focus is); Space, Return or Enter press it.
Item {
    id: root

    property bool active: false
    property bool disabled: false
    property bool hoverEnabled: true
    property string toolTipText: ""
    property string toolTipShortcutKey: ""
    property color backgroundColor: Theme.buttonFace
    property color activeColor: Theme.activePlay
    // Drawn centred on the face, e.g. an icon or a Text; children go there too.
    default property alias content: holder.data

    readonly property bool pressed: mouseArea.pressed && !disabled
    readonly property bool hovered: mouseArea.containsMouse && !disabled

    signal mouseDown()
    signal mouseUp()

    // HSL lightness raised by `amount` (0 … 1), as the hover and press looks ask.
    function lightened(base: color, amount: real): color {
        return Qt.hsla(base.hslHue, base.hslSaturation, Math.min(1, base.hslLightness + amount), base.a)
    }

    implicitWidth: 36
    implicitHeight: 28
    activeFocusOnTab: !root.disabled && root.visible

    // Space belongs to the play shortcut except while a button has the focus.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Space
    Keys.onPressed: event => {
        if (root.disabled || (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return
                              && event.key !== Qt.Key_Enter))
            return
        event.accepted = true
        root.mouseDown()
        root.mouseUp()
    }

    // The edge below the face that makes it look raised; pressing covers it.
    Rectangle {
        y: 2
        width: root.width
        height: root.height - 2
        radius: 4
        color: "#000000"
        opacity: root.disabled ? 0.2 : 0.5
    }

    Rectangle {
        id: face
        objectName: "face"
        y: root.pressed ? 2 : 0
        width: root.width
        height: root.height - 2
        radius: 4
        color: root.lightened(root.active ? root.activeColor : root.backgroundColor,
                              root.pressed ? 0.06 : (root.hovered ? 0.03 : 0))
        opacity: root.disabled ? 0.4 : 1

        Item {
            id: holder
            anchors.centerIn: parent
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    FocusRing {
        objectName: "focusRing"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: root.hoverEnabled
        // A disabled button keeps the press, so that nothing below reacts to it.
        onPressed: {
            if (!root.disabled)
                root.mouseDown()
        }
        onClicked: {
            if (!root.disabled)
                root.mouseUp()
        }
    }

    BorderedToolTip {
        objectName: "toolTip"
        visible: mouseArea.containsMouse && text !== ""
        text: root.toolTipText
        shortcutKey: root.toolTipShortcutKey
    }
}
