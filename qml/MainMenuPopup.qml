// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import "Controls"

// One menu of the menu bar, in the window's dark colours; a submenu's entry
// looks like the other items.
Menu {
    delegate: MainMenuItem {}

    background: Rectangle {
        implicitWidth: 260
        color: Theme.recessedBackground
        border.color: "#000000"
    }
}
