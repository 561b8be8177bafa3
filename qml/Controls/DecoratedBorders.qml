// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// One-pixel borders over its parent that make the area look recessed: shadowed
// at the top and left, lit at the bottom and right.
Item {
    anchors.fill: parent

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.separator
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.separator
    }

    Rectangle {
        y: parent.height - 1
        width: parent.width
        height: 1
        color: Theme.highlightEdge
    }

    Rectangle {
        x: parent.width - 1
        width: 1
        height: parent.height
        color: Theme.highlightEdge
    }
}
