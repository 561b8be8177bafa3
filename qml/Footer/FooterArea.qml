// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The strip under the tracks: the latest message on the left, the progress of an
// export or of levelling clips on the right while one runs.
Rectangle {
    id: root

    required property MainWindowViewModel windowModel
    // The text shown; a transient one hides itself after five seconds.
    property string promptText: ""
    // The text is a warning: shown in the warning colour, not as good news.
    property bool promptIsWarning: false

    function showMessage(type: int, message: string) {
        root.promptText = message
        root.promptIsWarning = root.windowModel.isWarningMessage(type)
        if (root.windowModel.isTransientMessage(type))
            transientTimer.restart()
        else
            transientTimer.stop()
    }

    color: Theme.windowBackground
    implicitHeight: 28

    Connections {
        target: Project
        function onPromptMessageOccurred(type, message) {
            root.showMessage(type, message)
        }
    }

    Timer {
        id: transientTimer
        objectName: "transientTimer"
        interval: 5000
        onTriggered: root.promptText = ""
    }

    Text {
        objectName: "promptText"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: exportRow.visible ? exportRow.left : levelRow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.promptText
        color: root.promptIsWarning ? Theme.warningYellow : Theme.accentGreen
        elide: Text.ElideRight
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(12)
    }

    Row {
        id: exportRow
        objectName: "exportProgress"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        visible: Project.exporter.progress >= 0

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Exporting"
            color: Theme.accentGreen
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(12)
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            height: 4
            color: "#000000"

            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, Project.exporter.progress))
                height: parent.height
                color: Theme.accentGreen
            }
        }

        KestoButton {
            objectName: "cancelExportButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 20
            toolTipText: "Cancel Export"
            toolTipShortcutKey: "Esc"
            onMouseUp: Project.exporter.cancel()

            Text {
                text: "Cancel"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(10)
            }
        }
    }

    Row {
        id: levelRow
        objectName: "levelProgress"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        visible: Project.leveller.progress >= 0 && !exportRow.visible

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Levelling clips"
            color: Theme.accentGreen
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(12)
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            height: 4
            color: "#000000"

            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, Project.leveller.progress))
                height: parent.height
                color: Theme.accentGreen
            }
        }

        KestoButton {
            objectName: "cancelLevelButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 20
            toolTipText: "Stop Levelling"
            toolTipShortcutKey: "Esc"
            onMouseUp: Project.leveller.cancel()

            Text {
                text: "Cancel"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(10)
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: exportRow.visible
        onActivated: Project.exporter.cancel()
    }

    Shortcut {
        sequence: "Escape"
        enabled: levelRow.visible
        onActivated: Project.leveller.cancel()
    }
}
