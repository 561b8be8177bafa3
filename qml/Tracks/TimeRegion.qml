// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A span of time over whole tracks (Alt + drag), for region copy, cut, delete.
Rectangle {
    color: Qt.rgba(1, 0.867, 0.361, 0.10)
    visible: false
}
