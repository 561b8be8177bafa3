// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A two-tone vertical line, dark beside lit, that reads as a groove between
// groups of controls.
Item {
    implicitWidth: 2
    implicitHeight: 56

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.separator
    }

    Rectangle {
        x: 1
        width: 1
        height: parent.height
        color: Theme.highlightEdge
    }
}
