// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import "../Controls"

// The playhead position as hh:mm:ss.mmm in seven-segment digits on a recessed field.
Rectangle {
    id: root

    required property string formattedTime

    color: Theme.recessedBackground
    implicitWidth: 236
    implicitHeight: 56

    DecoratedBorders {
        anchors.fill: parent
    }

    Row {
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: root.formattedTime.length

            Item {
                id: cell

                required property int index
                // A character code, not a one-letter string: the time changes on every
                // tick, and a number makes no garbage for the script engine to collect
                // and notifies only the cells whose character changed.
                readonly property int code: root.formattedTime.charCodeAt(index)

                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height

                SegmentedLcdDigit {
                    visible: cell.code !== 58 && cell.code !== 46  // ':' and '.'
                    digit: cell.code - 48  // '0'
                }
                SegmentedLcdColon {
                    visible: cell.code === 58
                    toggledOn: true
                }
                SegmentedLcdDot {
                    visible: cell.code === 46
                    toggledOn: true
                }
            }
        }
    }
}
