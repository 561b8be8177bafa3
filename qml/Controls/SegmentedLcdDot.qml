// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The dot before the milliseconds of the time display, lit or unlit.
Image {
    property bool toggledOn: true

    width: 8
    height: 28
    smooth: true
    source: toggledOn ? "../Images/SegmentedLCD/dot-on@2x.png" : "../Images/SegmentedLCD/dot-off@2x.png"
}
