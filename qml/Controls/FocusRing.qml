// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The green ring around a control that has the keyboard focus, just outside its
// edge; shown while the parent has the active focus.
Rectangle {
    anchors.fill: parent
    anchors.margins: -2
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: Theme.accentGreen
    visible: parent.activeFocus
}
