// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Basic as Basic
import Marnic.ViewModels
import "Controls"
import "Fonts"

// Asks for the export's format. It starts from the project's last export (or the
// last in any project), and what is chosen here stays while the project is open.
CustomWindow {
    id: root

    // loudnessTarget: LUFS to normalise to, 0 for none.
    signal startExport(string format, int sampleRate, int channelCount, int loudnessTarget,
                       bool jsonChapters)

    function showChoices() {
        const exporter = Project.exporter
        const pick = (menu, value) => menu.currentIndex = Math.max(0, menu.modelValues.indexOf(value))
        pick(format, exporter.chosenFormat)
        pick(sampleRate, exporter.chosenSampleRate)
        pick(channels, exporter.chosenChannelCount)
        pick(loudness, exporter.chosenLoudnessTarget)
        jsonChapters.checked = exporter.chosenJsonChapters
    }

    Component.onCompleted: showChoices()

    Connections {
        target: Project.exporter
        function onChoicesChanged() {
            root.showChoices()
        }
    }

    title: "Export to File"
    // Wide enough for the longest loudness choice, whole.
    width: 460
    height: 310
    minimumWidth: 460
    maximumWidth: 460
    minimumHeight: 310
    maximumHeight: 310

    GroupBox {
        id: options
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        title: "Export Options"

        Column {
            width: options.width - 24
            spacing: 12

            DropDownMenu {
                id: format
                objectName: "formatMenu"
                width: parent.width
                labelText: "Format"
                labelWidth: 80
                model: ["WAV", "MP3"]
                currentIndex: 1
                onActivated: index => currentIndex = index
            }
            DropDownMenu {
                id: sampleRate
                objectName: "sampleRateMenu"
                width: parent.width
                labelText: "Sample Rate"
                labelWidth: 80
                model: [44100, 48000]
                currentIndex: 0
                onActivated: index => currentIndex = index
            }
            DropDownMenu {
                id: channels
                objectName: "channelsMenu"
                width: parent.width
                labelText: "Channels"
                labelWidth: 80
                model: ["Mono", "Stereo"]
                modelValues: [1, 2]
                currentIndex: 0
                onActivated: index => currentIndex = index
            }
            DropDownMenu {
                id: loudness
                objectName: "loudnessMenu"
                width: parent.width
                labelText: "Loudness"
                labelWidth: 80
                model: ["Off", "\u221216 LUFS (stereo podcast)", "\u221219 LUFS (mono podcast)",
                    "\u221223 LUFS (broadcast, EBU R128)"]
                modelValues: [0, -16, -19, -23]
                currentIndex: 0
                onActivated: index => currentIndex = index
            }
            Basic.CheckBox {
                id: jsonChapters
                objectName: "jsonChaptersBox"
                leftPadding: 88
                height: 28
                checked: false
                // The style places the box at the left only when the control has a text.
                text: "Also write JSON chapters"
                contentItem: Text {
                    leftPadding: jsonChapters.indicator.width + 6
                    verticalAlignment: Text.AlignVCenter
                    text: jsonChapters.text
                    color: Theme.lightText
                    font.family: Fonts.roboto.font.family
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12

        KestoButton {
            width: 80
            Text {
                text: "Cancel"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(10)
            }
            onMouseUp: root.hide()
        }
        KestoButton {
            objectName: "exportButton"
            width: 80
            backgroundColor: Theme.activePlay
            Text {
                text: "Export"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(10)
            }
            onMouseUp: root.startExport(format.currentValue(), sampleRate.currentValue(),
                                        channels.currentValue(), loudness.currentValue(),
                                        jsonChapters.checked)
        }
    }
}
