// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// One effect slot of a strip: its bypass switch, the slot button that picks an
// effect (and, when one is mounted, can be dragged onto another slot of any
// strip to swap the two), the editor switch and the remove button.
Item {
    id: root

    // The slot's position in its strip, 0 … 3.
    required property int index
    // The strip's index in the track order; the master's is -1.
    required property int trackIndex
    required property string trackName
    // What the strip's view model reports for this slot.
    required property bool ready
    required property string pluginName
    required property bool bypassed
    required property bool editorOpen

    readonly property string slotName: "FX " + (root.index + 1)
    readonly property string effectsWindowTitle: "Select " + root.slotName + " for " + root.trackName
    // Only slots hold one drag key, so a slot takes nothing but another slot.
    readonly property string dragKey: "application/x-morvane-effect-slot"

    signal selectEffectRequested(string title, int trackIndex, int slotIndex)

    implicitWidth: 200
    implicitHeight: 22

    // Placed by hand rather than in a Row, so that the buttons which come and go
    // with the effect never shift the others, not even for a frame.
    Item {
        anchors.fill: parent

        LightButton {
            id: bypassButton
            objectName: "bypassButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            text: root.slotName
            highlighted: root.ready && !root.bypassed
            highlightColor: Theme.accentGreen
            toolTipText: root.ready ? (root.bypassed ? "Enable Effect" : "Bypass Effect") : ""
            onClicked: {
                if (root.ready)
                    Project.bypassPlugin(root.trackIndex, root.index, !root.bypassed)
            }
        }

        Rectangle {
            id: slotButton
            objectName: "slotButton"
            x: bypassButton.width + 3
            width: root.width - x - 2 * (20 + 3)
            height: root.height
            radius: 3
            color: dropArea.containsDrag ? Theme.buttonFace : Theme.recessedBackground
            border.width: 1
            border.color: dropArea.containsDrag ? Theme.accentGreen : Theme.frameBorder

            Text {
                objectName: "slotText"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: root.pluginName === "" ? "Empty" : (root.ready ? root.pluginName : "(Missing) " + root.pluginName)
                color: root.pluginName === "" ? Theme.secondaryText : Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(9)
            }

            // What the pointer carries while a mounted slot is dragged.
            Rectangle {
                id: dragProxy
                objectName: "dragProxy"
                width: slotButton.width
                height: slotButton.height
                radius: 3
                visible: Drag.active
                color: Qt.rgba(1, 1, 1, 0.16)
                border.width: 1
                border.color: Theme.lightText
                Drag.keys: [root.dragKey]
                Drag.source: root
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
            }

            MouseArea {
                id: slotMouse
                anchors.fill: parent
                hoverEnabled: true
                drag.target: root.ready ? dragProxy : null
                // The slot carried stays under the pointer rather than trailing it
                // by the drag threshold, so that it lands where the pointer is.
                drag.smoothed: false
                onClicked: root.selectEffectRequested(root.effectsWindowTitle, root.trackIndex, root.index)
            }

            // The drag starts past the threshold and must end in a drop, which the
            // mouse area's own release would cancel: so it is driven from here.
            Connections {
                target: slotMouse.drag
                function onActiveChanged() {
                    if (slotMouse.drag.active) {
                        dragProxy.Drag.active = true
                    } else {
                        dragProxy.Drag.drop()
                        dragProxy.x = 0
                        dragProxy.y = 0
                    }
                }
            }

            DropArea {
                id: dropArea
                anchors.fill: parent
                keys: [root.dragKey]
                onDropped: drop => {
                    const source = drop.source as PluginSlot
                    if (source === null || source === root)
                        return
                    Project.swapPlugins(source.trackIndex, source.index, root.trackIndex, root.index)
                    drop.accept()
                }
            }

            BorderedToolTip {
                objectName: "slotToolTip"
                visible: slotMouse.containsMouse && !slotMouse.drag.active
                text: root.ready ? "Click to select an effect\nDrag to reorder effects" : "Click to select an effect"
            }
        }

        KestoButton {
            id: editorButton
            objectName: "editorButton"
            x: slotButton.x + slotButton.width + 3
            width: 20
            height: root.height
            visible: root.ready
            active: root.editorOpen
            activeColor: "#50c7e7"
            toolTipText: root.editorOpen ? "Hide Effect Editor" : "Show Effect Editor"
            onMouseUp: {
                if (root.editorOpen)
                    Project.hidePluginEditor(root.trackIndex, root.index)
                else
                    Project.showPluginEditor(root.trackIndex, root.index)
            }

            Text {
                text: "E"
                color: Theme.lightText
                font.family: Fonts.robotoBold.font.family
                font.weight: Font.Bold
                font.pointSize: Fonts.portableFontPointSize(8)
            }
        }

        KestoButton {
            objectName: "removeButton"
            x: editorButton.x + editorButton.width + 3
            width: 20
            height: root.height
            visible: root.ready
            toolTipText: "Remove Effect"
            onMouseUp: Project.unloadPlugin(root.trackIndex, root.index)

            Text {
                text: "⨯"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(9)
            }
        }
    }
}
