// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import "../Controls"
import "../Fonts"

// "CLIP", lit red while a device input has reached full scale in the last moments
// and dim otherwise: what clipped in a take stays distorted.
Rectangle {
    id: root

    required property bool clipping

    implicitWidth: 36
    implicitHeight: 18
    radius: 3
    color: root.clipping ? Theme.recordRed : "transparent"
    border.width: 1
    border.color: root.clipping ? Theme.recordRed : Theme.frameBorder

    Text {
        anchors.centerIn: parent
        text: "CLIP"
        color: root.clipping ? Theme.recessedBackground : Theme.secondaryText
        opacity: root.clipping ? 1 : 0.4
        font.family: Fonts.robotoBold.font.family
        font.weight: Font.Bold
        font.pointSize: Fonts.portableFontPointSize(7)
    }

    HoverHandler {
        id: hover
    }

    BorderedToolTip {
        visible: hover.hovered
        text: "Input Clipping\nLights when an audio input reaches full scale; lower its gain on the interface."
    }
}
