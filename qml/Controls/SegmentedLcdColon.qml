// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The colon between the hours, minutes and seconds of the time display, lit or
// unlit.
Image {
    property bool toggledOn: true

    width: 8
    height: 28
    smooth: true
    source: toggledOn ? "../Images/SegmentedLCD/colon-on@2x.png" : "../Images/SegmentedLCD/colon-off@2x.png"
}
