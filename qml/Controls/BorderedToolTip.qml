// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Basic
import "../Fonts"

// The tooltip of every control: light grey on the recessed colour, with the
// keyboard shortcut in brackets after the text when there is one.
ToolTip {
    id: root

    property string shortcutKey: ""
    readonly property string shownText: shortcutKey === "" ? text : text + "  [" + shortcutKey + "]"

    delay: 800
    padding: 6

    contentItem: Text {
        text: root.shownText
        color: Theme.secondaryText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(11)
    }

    background: Rectangle {
        color: Theme.recessedBackground
        border.width: 1
        border.color: Theme.frameBorder
        radius: 3
    }
}
