// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import "Controls"
import "Fonts"

// Lists the known plug-ins and the built-in effects, grouped by maker, for the
// effect slot that opened it; the caller sets the title and acts on the choice.
CustomWindow {
    id: root

    signal effectSelected(string effectId)

    title: "Select Effect"
    width: 360
    height: 480
    minimumWidth: 360
    maximumWidth: 720
    minimumHeight: 280

    onVisibleChanged: {
        if (!visible)
            list.forceActiveFocus()
    }

    AudioPluginListViewModel {
        id: effects
        project: Project
    }

    component BodyText: Text {
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
    }

    TextField {
        id: filter
        objectName: "filterField"
        visible: !effects.isEmpty
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        placeholderText: "Filter Plugins by Name"
        placeholderTextColor: "#6f6c7b"
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
        background: Rectangle {
            color: Theme.recessedBackground
        }
        onTextChanged: {
            effects.updateFilterTerms(text)
            list.currentIndex = effects.preferredRow
        }
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
        }
        // Typing a name and pressing Return picks the entry of that name; the
        // arrow keys move the highlight first.
        Keys.onReturnPressed: list.chooseCurrent()
        Keys.onEnterPressed: list.chooseCurrent()
        Keys.onEscapePressed: list.forceActiveFocus()
        Keys.onDownPressed: list.incrementCurrentIndex()
        Keys.onUpPressed: list.decrementCurrentIndex()
    }

    ListView {
        id: list
        objectName: "effectList"
        anchors.top: filter.visible ? filter.bottom : parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        model: effects
        boundsBehavior: Flickable.StopAtBounds

        // A delegate reports the click through its list: it cannot see the window.
        signal chosen(string effectId)

        function chooseCurrent() {
            if (currentIndex >= 0)
                chosen(effects.idAt(currentIndex))
            else
                forceActiveFocus()
        }

        currentIndex: -1
        keyNavigationEnabled: true
        onChosen: effectId => root.effectSelected(effectId)
        Keys.onReturnPressed: chooseCurrent()
        Keys.onEnterPressed: chooseCurrent()
        ScrollBar.vertical: ScrollBar {}

        section.property: "manufacturer"
        section.criteria: ViewSection.FullString
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        section.delegate: Rectangle {
            required property string section
            width: ListView.view.width
            height: 28
            color: "#464352"

            BodyText {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: parent.section
                font.family: Fonts.robotoBold.font.family
                font.pointSize: Fonts.portableFontPointSize(10)
                font.bold: true
            }
        }

        delegate: Rectangle {
            id: entry
            // "id" cannot be a property's name; the roles are read through the model.
            required property var model

            width: ListView.view.width
            height: 83
            color: hover.containsMouse ? Theme.buttonFace : Theme.windowBackground

            // The entry Return picks.
            Rectangle {
                objectName: "currentMark"
                visible: entry.ListView.isCurrentItem
                width: 4
                height: parent.height
                color: Theme.accentGreen
            }

            Column {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4

                Item {
                    width: parent.width
                    height: nameText.implicitHeight

                    Row {
                        spacing: 8
                        BodyText {
                            id: nameText
                            text: entry.model.name
                            font.family: Fonts.robotoBold.font.family
                            font.pointSize: Fonts.portableFontPointSize(10)
                            font.bold: true
                        }
                        BodyText {
                            text: entry.model.version
                            color: "#6F6C7B"
                        }
                    }
                    BodyText {
                        anchors.right: parent.right
                        text: entry.model.format
                        color: entry.model.format === "AudioUnit" ? "#AB6CCF"
                                                            : (entry.model.format === "VST3" ? "#4FACC5" : "#54CD7A")
                    }
                }
                BodyText {
                    text: entry.model.manufacturer
                    color: Theme.secondaryText
                }
                BodyText {
                    text: "Category: " + entry.model.category
                    color: Theme.secondaryText
                }
            }

            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: entry.ListView.view.chosen(entry.model.id)
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: effects.isEmpty

        BodyText {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: Project.pluginScan.inProgress ? "Scanning plugins..."
                                                 : "No plugins found.\n\nScan for supported plugins now?"
        }
        KestoButton {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110
            BodyText {
                text: Project.pluginScan.inProgress ? "Cancel Scan" : "Scan Plugins"
            }
            onMouseUp: {
                if (Project.pluginScan.inProgress)
                    Project.pluginScan.cancel()
                else
                    Project.pluginScan.start()
            }
        }
    }
}
