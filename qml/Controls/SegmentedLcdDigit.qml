// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// One seven-segment digit of the time display; anything outside 0 … 9 shows the
// blank digit. The images are drawn at twice this size for sharp high-density
// screens.
Image {
    id: root

    required property int digit

    width: 16
    height: 28
    smooth: true
    source: "../Images/SegmentedLCD/digit-"
            + (Number.isInteger(digit) && digit >= 0 && digit <= 9 ? digit : "null") + "@2x.png"
}
