// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The master's loudness while playing or recording: momentary and short-term in
// LUFS, integrated since playback started, and the highest true peak, red once it
// passed the ceiling lossy encoders need.
Rectangle {
    id: root

    required property MetersViewModel meters

    color: Theme.recessedBackground
    implicitWidth: 224
    implicitHeight: 48

    DecoratedBorders {
        anchors.fill: parent
    }

    Grid {
        anchors.centerIn: parent
        columns: 2
        columnSpacing: 14
        rowSpacing: 4

        Repeater {
            model: [
                { label: "M", name: "momentary", tip: "Momentary loudness (400 ms), LUFS" },
                { label: "S", name: "shortTerm", tip: "Short-term loudness (3 s), LUFS" },
                { label: "I", name: "integrated", tip: "Integrated loudness since playback started, LUFS" },
                { label: "TP", name: "truePeak", tip: "Highest true peak since playback started, dBTP" }
            ]

            Row {
                id: figure

                required property var modelData
                readonly property string value: figure.modelData.name === "momentary" ? root.meters.momentaryLoudness
                    : figure.modelData.name === "shortTerm" ? root.meters.shortTermLoudness
                    : figure.modelData.name === "integrated" ? root.meters.integratedLoudness
                    : root.meters.truePeakMax
                readonly property bool over: figure.modelData.name === "truePeak" && root.meters.truePeakOver

                objectName: figure.modelData.name + "Loudness"
                spacing: 6

                Text {
                    width: 16
                    text: figure.modelData.label
                    color: Theme.secondaryText
                    font.family: Fonts.roboto.font.family
                    font.pointSize: Fonts.portableFontPointSize(9)
                    anchors.baseline: valueText.baseline
                }
                Text {
                    id: valueText
                    objectName: "value"
                    width: 40
                    horizontalAlignment: Text.AlignRight
                    text: figure.value
                    color: figure.over ? Theme.recordRed : Theme.lightText
                    font.family: Fonts.robotoMono.font.family
                    font.pointSize: Fonts.portableFontPointSize(11)
                }
                Text {
                    width: 30
                    text: figure.modelData.name === "truePeak" ? "dBTP" : "LUFS"
                    color: Theme.secondaryText
                    font.family: Fonts.roboto.font.family
                    font.pointSize: Fonts.portableFontPointSize(8)
                    anchors.baseline: valueText.baseline
                }

                HoverHandler {
                    id: hover
                }
                BorderedToolTip {
                    visible: hover.hovered
                    delay: 800
                    text: figure.modelData.tip
                }
            }
        }
    }
}
