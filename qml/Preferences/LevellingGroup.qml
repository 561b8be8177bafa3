// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The loudness Level Clips brings clips to, and whether imported files and
// finished takes are levelled to it by themselves.
GroupBox {
    id: root

    required property LevelViewModel leveller

    title: "Levelling"

    component SwitchRow: Row {
        id: switchRow
        required property string label
        required property bool on
        signal toggled()
        height: 28
        spacing: 8

        Text {
            width: 132
            anchors.verticalCenter: parent.verticalCenter
            text: switchRow.label
            color: Theme.lightText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        OnOffButton {
            objectName: "switch"
            anchors.verticalCenter: parent.verticalCenter
            isOn: switchRow.on
            onClicked: switchRow.toggled()
        }
    }

    Column {
        width: root.width - 24
        spacing: 8

        DropDownMenu {
            objectName: "levelTargetMenu"
            width: 132 + 8 + 180
            labelText: "Loudness Target"
            labelWidth: 132
            model: root.leveller.targetNames
            currentIndex: root.leveller.targetIndex
            onActivated: index => root.leveller.targetIndex = index
        }
        SwitchRow {
            objectName: "levelOnImport"
            label: "Level Imported Files"
            on: root.leveller.levelOnImport
            onToggled: root.leveller.levelOnImport = !root.leveller.levelOnImport
        }
        SwitchRow {
            objectName: "levelOnRecord"
            label: "Level Finished Takes"
            on: root.leveller.levelOnRecord
            onToggled: root.leveller.levelOnRecord = !root.leveller.levelOnRecord
        }
    }
}
