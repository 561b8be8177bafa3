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
                readonly property string character: root.formattedTime.charAt(index)

                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height

                SegmentedLcdDigit {
                    visible: cell.character !== ":" && cell.character !== "."
                    digit: parseInt(cell.character)
                }
                SegmentedLcdColon {
                    visible: cell.character === ":"
                    toggledOn: true
                }
                SegmentedLcdDot {
                    visible: cell.character === "."
                    toggledOn: true
                }
            }
        }
    }
}
