// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import "Controls"
import "Fonts"

// A menu item whose shortcut works wherever the focus is, while the item is
// enabled, and is shown as a hint at the item's right.
MenuItem {
    id: root

    // In Qt's notation; "Ctrl" reads "Ctrl" on Linux.
    property string shortcut: ""
    // Whether the shortcut works now (not while a menu has the keys).
    property bool shortcutEnabled: root.enabled

    implicitWidth: 260
    // The hint at the right shows a submenu's arrow.
    arrow: null

    contentItem: Item {
        implicitWidth: 220
        implicitHeight: 20

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.enabled ? Theme.lightText : Theme.secondaryText
            opacity: root.enabled ? 1 : 0.5
            font.family: Fonts.roboto.font.family
        }

        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.subMenu ? "›" : root.shortcut
            color: Theme.secondaryText
            opacity: root.enabled ? 1 : 0.5
            font.family: Fonts.roboto.font.family
        }
    }

    background: Rectangle {
        color: root.highlighted ? Theme.buttonFace : Theme.recessedBackground
    }

    Shortcut {
        sequence: root.shortcut
        context: Qt.ApplicationShortcut
        // On macOS the system's menu bar owns the shortcuts.
        enabled: root.shortcutEnabled && root.shortcut !== "" && Qt.platform.os !== "osx"
        onActivated: root.triggered()
    }
}
