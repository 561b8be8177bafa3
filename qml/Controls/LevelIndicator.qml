// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.Views

// One meter bar: the average level fills the bar, the peak level is a one-pixel
// line, and both turn yellow, then red, as the peak nears full scale. Levels are
// normalized decibels (0 … 1); a vertical bar fills from the bottom. Drawn in
// C++, which asks for a frame only when a pixel of the bar changes.
LevelMeterView {
    property int orientation: Qt.Horizontal

    vertical: orientation === Qt.Vertical
    implicitWidth: vertical ? 6 : 200
    implicitHeight: vertical ? 100 : 6
    backgroundColor: Theme.recessedBackground
    levelColor: Theme.accentGreen
    warningColor: Theme.warningYellow
    clipColor: Theme.recordRed
}
