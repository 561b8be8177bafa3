// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import "Controls"

// The line between groups of menu items.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4

    contentItem: Rectangle {
        implicitWidth: 240
        implicitHeight: 1
        color: Theme.buttonFace
    }

    background: Rectangle {
        color: Theme.recessedBackground
    }
}
