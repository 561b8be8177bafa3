// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import "../Controls"
import "../Fonts"

// One setting of Shorten Pauses: its name, a slider and the value as words.
Row {
    id: root

    required property string label
    required property string valueText
    required property real from
    required property real to
    required property real value
    required property real defaultValue
    property real stepSize: 0.1
    property alias slider: slider

    signal moved(real value)

    spacing: 10
    height: 24

    Text {
        width: 120
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(11)
    }
    ParameterSlider {
        id: slider
        width: 200
        anchors.verticalCenter: parent.verticalCenter
        from: root.from
        to: root.to
        value: root.value
        stepSize: root.stepSize
        snapMode: Slider.SnapAlways
        defaultValue: root.defaultValue
        live: true
        onMoved: root.moved(slider.value)
        onResetToDefaultRequested: root.moved(root.defaultValue)
    }
    Text {
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.valueText
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(11)
    }
}
