// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../Controls"
import "../Fonts"

// The inputs the open device offers, read only, two to a line. Two lines show
// four inputs; a device with more scrolls them, so the window stays short.
Row {
    id: root

    // The labels, one an input (a QStringList, which qmllint 6.4 will not take
    // as a list<string>).
    required property var names

    readonly property int lineHeight: 18
    readonly property int visibleLines: 2

    spacing: 8
    height: Math.max(1, Math.min(Math.ceil(root.names.length / 2), root.visibleLines))
            * root.lineHeight

    component ListText: Text {
        height: root.lineHeight
        verticalAlignment: Text.AlignVCenter
        color: "#6f6c7b"
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
    }

    // As wide as the labels of the rows around it.
    ListText {
        width: 132
        text: "Inputs"
        color: Theme.lightText
    }
    ListText {
        objectName: "noInputs"
        visible: root.names.length === 0
        text: "None"
    }
    GridView {
        id: grid
        objectName: "inputList"
        visible: count > 0
        width: root.width - 140
        height: root.height
        cellWidth: Math.floor(width / 2)
        cellHeight: root.lineHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: root.names
        ScrollBar.vertical: ScrollBar {}
        delegate: ListText {
            required property string modelData
            width: grid.cellWidth - 8
            text: modelData
            elide: Text.ElideMiddle
        }
    }
}
