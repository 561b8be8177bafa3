// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The rubber band that selects clips: white border, white fill at 8 %.
Rectangle {
    color: Qt.rgba(1, 1, 1, 0.08)
    border.color: "#ffffff"
    border.width: 1
    visible: false
}
