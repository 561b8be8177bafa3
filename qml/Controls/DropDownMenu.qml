// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Fonts"

// A label and a combo box in one row. A choice is reported with activated(index)
// and does not change `currentIndex` by itself: the owner either passes the
// choice to a view model (whose answer comes back through its binding) or keeps
// it with `onActivated: (index) => currentIndex = index`.
RowLayout {
    id: root

    property string labelText: ""
    property int labelWidth: 80
    property var model: []
    // What each entry stands for, e.g. 1 and 2 for "Mono" and "Stereo".
    property var modelValues: model
    property int currentIndex: 0

    signal activated(int index)

    function currentValue(): var {
        return root.modelValues[root.currentIndex]
    }

    spacing: 8
    implicitHeight: 28

    Text {
        Layout.preferredWidth: root.labelWidth
        Layout.alignment: Qt.AlignVCenter
        text: root.labelText
        elide: Text.ElideRight
        color: Theme.lightText
        opacity: root.enabled ? 1 : 0.4
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
    }

    ComboBox {
        id: comboBox
        objectName: "comboBox"

        Layout.fillWidth: true
        Layout.fillHeight: true
        model: root.model
        currentIndex: root.currentIndex
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)

        onActivated: (index) => {
            root.activated(index)
            // The combo box moved on by itself; show the owner's index again.
            currentIndex = Qt.binding(() => root.currentIndex)
        }

        contentItem: Text {
            leftPadding: 8
            rightPadding: comboBox.indicator.width + 8
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: comboBox.displayText
            color: Theme.lightText
            opacity: comboBox.enabled ? 1 : 0.4
            font: comboBox.font
        }

        background: Rectangle {
            radius: 4
            color: Theme.recessedBackground
            border.width: 1
            border.color: comboBox.visualFocus ? Theme.accentGreen : Theme.frameBorder
        }

        delegate: ItemDelegate {
            id: entry

            required property int index
            required property var modelData

            width: comboBox.width
            highlighted: comboBox.highlightedIndex === index
            contentItem: Text {
                text: entry.modelData
                color: Theme.lightText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font: comboBox.font
            }
            background: Rectangle {
                color: entry.highlighted ? Theme.buttonFace : Theme.recessedBackground
            }
        }
    }
}
