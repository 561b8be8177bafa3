// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Controls"

// The parameter editor of the built-in effects: one row per parameter.
Rectangle {
    id: root

    required property var dataAdaptor

    color: "#23212b"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Repeater {
            model: root.dataAdaptor

            delegate: RowLayout {
                id: row

                required property int index
                required property string parameterName
                required property real parameterValue
                required property real parameterValueMin
                required property real parameterValueMax
                required property real parameterValueDefault
                required property string parameterValueSuffix
                required property bool parameterValueIsContinuous
                required property var parameterChoices
                readonly property bool isChoice: parameterChoices.length > 0

                Layout.fillWidth: true
                Layout.preferredHeight: 20
                spacing: 8

                Text {
                    Layout.preferredWidth: 90
                    horizontalAlignment: Text.AlignRight
                    text: row.parameterName
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: "Roboto"
                    font.pixelSize: 12
                }

                OnOffButton {
                    objectName: "onOffButton"
                    visible: !row.parameterValueIsContinuous && !row.isChoice
                    // "On" is a clear sign bit, so +0.0 is on and -0.0 off (1 / -0 is -Infinity).
                    isOn: row.parameterValue > 0 || (row.parameterValue === 0 && 1 / row.parameterValue > 0)
                    onClicked: root.dataAdaptor.updateParameterValueAtIndex(row.index, isOn ? -1.0 : 1.0)
                }

                ParameterSlider {
                    objectName: "parameterSlider" + row.index
                    visible: row.parameterValueIsContinuous
                    Layout.fillWidth: true
                    from: row.parameterValueMin
                    to: row.parameterValueMax
                    value: row.parameterValue
                    defaultValue: row.parameterValueDefault
                    live: true
                    onMoved: root.dataAdaptor.updateParameterValueAtIndex(row.index, value)
                    onResetToDefaultRequested: root.dataAdaptor.updateParameterValueAtIndex(row.index,
                                                                                             row.parameterValueDefault)
                }

                Text {
                    visible: row.parameterValueIsContinuous
                    Layout.preferredWidth: 80
                    text: row.parameterValue.toFixed(1) + row.parameterValueSuffix
                    color: "#54cd7a"
                    font.family: "Roboto"
                    font.pixelSize: 12
                }

                // A choice shows all its values at once, the chosen one lit.
                Row {
                    visible: row.isChoice
                    spacing: 4

                    Repeater {
                        model: row.parameterChoices

                        delegate: Button {
                            id: choice

                            required property real modelData
                            readonly property bool chosen: row.parameterValue === modelData

                            objectName: "choiceButton" + modelData
                            implicitWidth: 84
                            implicitHeight: 24
                            padding: 0
                            onClicked: root.dataAdaptor.updateParameterValueAtIndex(row.index, modelData)

                            contentItem: Text {
                                text: choice.modelData + row.parameterValueSuffix
                                font.family: "Roboto"
                                font.pixelSize: 11
                                font.bold: choice.chosen
                                color: choice.chosen ? "#1b1a21" : Qt.rgba(1, 1, 1, 0.8)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }

                            background: Rectangle {
                                radius: 3
                                color: choice.chosen ? "#54cd7a" : (choice.down ? "#464352" : "#33303f")
                                border.width: 1
                                border.color: Qt.rgba(0, 0, 0, 0.56)
                            }
                        }
                    }
                }

                Item {
                    visible: !row.parameterValueIsContinuous
                    Layout.fillWidth: true
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
