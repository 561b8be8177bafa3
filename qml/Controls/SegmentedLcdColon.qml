import QtQuick

// The colon between the hours, minutes and seconds of the time display, lit or
// unlit.
Image {
    property bool toggledOn: true

    width: 8
    height: 28
    smooth: true
    source: toggledOn ? "../Images/SegmentedLCD/colon-on.png" : "../Images/SegmentedLCD/colon-off.png"
}
