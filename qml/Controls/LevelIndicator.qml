// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// One meter bar: the average level fills the bar, the peak level is a one-pixel
// line, and both turn yellow, then red, as the peak nears full scale. Levels are
// normalized decibels (0 … 1); a vertical bar fills from the bottom.
Rectangle {
    id: root

    property real avgLevel: 0
    property real peakLevel: 0
    property int orientation: Qt.Horizontal

    // The levels change on every tick; the colour only when the peak crosses a zone,
    // so reading the theme's colours (which makes garbage for the script engine)
    // waits for that.
    readonly property int zone: peakLevel >= 0.95 ? 2 : peakLevel >= 0.85 ? 1 : 0
    readonly property color levelColor: zone === 2 ? Theme.recordRed : zone === 1 ? Theme.warningYellow
                                                                                  : Theme.accentGreen
    readonly property bool vertical: orientation === Qt.Vertical
    readonly property real extent: vertical ? height : width

    function clamped(level: real): real {
        return Math.max(0, Math.min(1, level))
    }

    implicitWidth: vertical ? 6 : 200
    implicitHeight: vertical ? 100 : 6
    color: Theme.recessedBackground

    Rectangle {
        readonly property real length: Math.round(root.clamped(root.avgLevel) * root.extent)

        y: root.vertical ? root.height - length : 0
        width: root.vertical ? root.width : length
        height: root.vertical ? length : root.height
        color: root.levelColor
    }

    Rectangle {
        readonly property real position: Math.max(1, Math.round(root.clamped(root.peakLevel) * root.extent))

        visible: root.peakLevel > 0
        x: root.vertical ? 0 : position - 1
        y: root.vertical ? root.height - position : 0
        width: root.vertical ? root.width : 1
        height: root.vertical ? 1 : root.height
        color: root.levelColor
    }
}
