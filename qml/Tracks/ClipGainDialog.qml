// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// A clip's gain typed in decibels: Enter or Set applies it (one undo step),
// Escape or Cancel leaves the clip as it was. Anything that is not a number is
// refused with a word, and the field keeps what was typed.
Popup {
    id: root

    property ClipViewModel clipModel: null
    required property ClipListViewModel clipList
    property bool refused: false

    function openFor(clip: ClipViewModel) {
        root.clipModel = clip
        gainField.text = clip.gainText.replace(" dB", "")
        root.refused = false
        root.open()
        gainField.forceActiveFocus()
        gainField.selectAll()
    }

    function apply() {
        if (root.clipModel === null)
            return root.close()
        if (!root.clipList.setClipGainFromText(root.clipModel.clipId, gainField.text)) {
            root.refused = true
            return
        }
        root.close()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: 300
    height: 150
    modal: true
    focus: true
    padding: 16
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.frameBorder
    }

    Column {
        spacing: 10
        width: parent.width

        Text {
            text: "Clip Gain"
            color: Theme.lightText
            font.family: Fonts.robotoBold.font.family
            font.weight: Font.Bold
            font.pointSize: Fonts.portableFontPointSize(13)
        }

        Row {
            spacing: 8

            TextField {
                id: gainField
                objectName: "clipGainField"
                width: 100
                height: 26
                color: Theme.lightText
                selectionColor: Theme.activePlay
                selectedTextColor: Theme.lightText
                leftPadding: 6
                rightPadding: 6
                topPadding: 0
                bottomPadding: 0
                horizontalAlignment: TextInput.AlignRight
                verticalAlignment: TextInput.AlignVCenter
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(12)
                background: Rectangle {
                    color: Theme.recessedBackground
                    border.width: 1
                    border.color: root.refused ? Theme.recordRed : Theme.frameBorder
                }
                onTextEdited: root.refused = false
                onAccepted: root.apply()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "dB  (−60 to +24)"
                color: Theme.secondaryText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(11)
            }
        }

        Text {
            objectName: "clipGainRefusal"
            text: root.refused ? "Enter a number of decibels." : ""
            color: Theme.warningYellow
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 12

        KestoButton {
            objectName: "clipGainCancel"
            width: 80
            height: 28
            content: Text {
                text: "Cancel"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(12)
            }
            onMouseUp: root.close()
        }
        KestoButton {
            objectName: "clipGainSet"
            width: 80
            height: 28
            backgroundColor: Theme.activePlay
            content: Text {
                text: "Set"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(12)
            }
            onMouseUp: root.apply()
        }
    }
}
