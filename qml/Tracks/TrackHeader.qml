// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import ".."
import "../Controls"
import "../Fonts"

// One track's header: its name, effect slots, input and output meters, the
// solo, mute and arm switches and the input it records. Pressing it selects the
// track; its menu edits the track list around it.
Rectangle {
    id: root

    required property TrackViewModel track
    required property int index
    required property TrackListViewModel trackList

    // The owner shows the effects window for the slot.
    signal selectEffectRequested(string title, int trackIndex, int slotIndex)

    // The input is shown only where a take would land and while one can start or runs.
    readonly property bool showsInput: root.track.isArmedForRecording && (Project.transport.isRecording || !Project.transport.isPlaying)
    readonly property bool listFull: root.trackList.numberOfTracks >= root.trackList.getTrackCountMax()
    property bool renaming: false

    function startRenaming() {
        root.renaming = true
        nameField.forceActiveFocus()
        nameField.selectAll()
    }

    // Ends an edit: kept (Return, a click elsewhere), the trimmed text is stored
    // when it is a new, non-empty name, and an empty field is left empty and
    // shows the placeholder; cancelled (Escape), the name stays as it was.
    function finishRenaming(keep: bool) {
        if (!root.renaming)
            return
        root.renaming = false
        const name = keep ? nameField.text.trim() : root.track.name
        if (name !== "" && name !== root.track.name)
            root.trackList.changeTrackName(root.track.trackId, name)
        nameField.text = name === "" ? "" : Qt.binding(() => root.track.name)
        // The beginning again, not the end where typing stopped.
        nameField.cursorPosition = 0
    }

    width: 360
    height: Timeline.rowHeight
    color: root.track.isSelected ? "#312f3d" : (hover.hovered ? "#2a2834" : Theme.windowBackground)
    // Tab reaches the header before its buttons: Return selects the track, F2
    // renames it.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.trackList.selectTrack(root.track.trackId)
    Keys.onEnterPressed: root.trackList.selectTrack(root.track.trackId)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F2) {
            event.accepted = true
            root.startRenaming()
        }
    }

    HoverHandler {
        id: hover
    }

    // Inside the header's edge: the neighbouring headers touch it.
    FocusRing {
        objectName: "headerFocusRing"
        anchors.margins: 1
        radius: 0
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: root.trackList.selectTrack(root.track.trackId)
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                root.startRenaming()
        }
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                trackMenu.popup()
        }
    }

    // Disabled until renaming, so that presses on the name reach the header.
    TextField {
        id: nameField
        objectName: "nameField"
        x: 8
        y: 8
        width: 200
        height: 26
        enabled: root.renaming
        text: root.track.name
        placeholderText: "Untitled Track"
        placeholderTextColor: Theme.secondaryText
        // At rest the label below shows the name.
        color: root.renaming ? Theme.lightText : "transparent"
        selectionColor: Theme.activePlay
        selectedTextColor: Theme.lightText
        leftPadding: 6
        rightPadding: 6
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(14)
        background: Rectangle {
            color: root.renaming ? Theme.recessedBackground : "transparent"
            border.width: root.renaming ? 1 : 0
            border.color: Theme.frameBorder
            radius: 3
        }
        onEditingFinished: root.finishRenaming(true)
        // A long name shows its beginning, also when it arrives from the model.
        onTextChanged: {
            if (!root.renaming)
                cursorPosition = 0
        }
        Keys.onEscapePressed: root.finishRenaming(false)
    }

    // The field's text at rest, ending in an ellipsis where it does not fit
    // (which a field cannot do); an empty field still shows its placeholder.
    Text {
        objectName: "nameLabel"
        x: nameField.x + nameField.leftPadding
        width: nameField.width - nameField.leftPadding - nameField.rightPadding
        anchors.verticalCenter: nameField.verticalCenter
        visible: !root.renaming
        text: nameField.text
        elide: Text.ElideRight
        font: nameField.font
        color: Theme.lightText
    }

    PluginSlots {
        objectName: "pluginSlots"
        x: 8
        y: 44
        width: 200
        slotData: root.track
        trackIndex: root.index
        trackName: root.track.name
        onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                               slotIndex)
    }

    Row {
        x: 222
        y: 8
        height: parent.height - 16
        spacing: 8

        TrackLevelMeter {
            objectName: "inputMeter"
            height: parent.height
            text: "IN"
            channelCount: Project.meters.inputChannelCount
            leftAvg: root.showsInput ? root.track.inputLevelLeftAvg : 0
            leftPeak: root.showsInput ? root.track.inputLevelLeftPeak : 0
            rightAvg: root.showsInput ? root.track.inputLevelRightAvg : 0
            rightPeak: root.showsInput ? root.track.inputLevelRightPeak : 0
            gain: root.track.inputGain
            onGainUpdated: gain => root.track.setInputGain(gain)
        }

        Column {
            width: 38
            spacing: 6

            LightButton {
                objectName: "soloButton"
                width: 38
                text: "SOLO"
                highlighted: root.track.isSolo
                highlightColor: Theme.warningYellow
                toolTipText: (root.track.isSolo ? "Unsolo Track" : "Solo Track") + "\n"
                             + "If any tracks are solo, then all non-solo tracks will be silent during playback."
                onClicked: root.trackList.toggleSoloForTrack(root.track.trackId)
            }

            LightButton {
                objectName: "muteButton"
                width: 38
                text: "MUTE"
                highlighted: root.track.isMute
                highlightColor: Theme.recordRed
                toolTipText: (root.track.isMute ? "Unmute Track" : "Mute Track") + "\n"
                             + "A muted track will be silent during playback."
                onClicked: root.trackList.toggleMuteForTrack(root.track.trackId)
            }

            KestoButton {
                objectName: "armButton"
                width: 38
                height: 22
                active: root.track.isArmedForRecording
                activeColor: "#e85858"
                toolTipText: "Arm Track for Recording\nWhen armed, all new recordings are added to this track."
                onMouseUp: {
                    root.trackList.armTrackForRecording(root.track.trackId)
                    root.trackList.selectTrack(root.track.trackId)
                }

                Text {
                    text: "ARM"
                    color: Theme.lightText
                    font.family: Fonts.robotoBold.font.family
                    font.weight: Font.Bold
                    font.pointSize: Fonts.portableFontPointSize(7)
                }
            }

            InputChooser {
                objectName: "inputChooser"
                width: 38
                track: root.track
            }

            // A take of silence is worse than none: said where the take goes.
            Text {
                objectName: "noSignalText"
                width: 38
                visible: root.track.inputSilent
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "NO SIGNAL"
                color: Theme.recordRed
                font.family: Fonts.robotoBold.font.family
                font.weight: Font.Bold
                font.pointSize: Fonts.portableFontPointSize(7)
            }
        }

        TrackLevelMeter {
            objectName: "outputMeter"
            height: parent.height
            text: "OUT"
            channelCount: root.track.outputChannelCount
            leftAvg: root.track.outputLevelLeftAvg
            leftPeak: root.track.outputLevelLeftPeak
            rightAvg: root.track.outputLevelRightAvg
            rightPeak: root.track.outputLevelRightPeak
            gain: root.track.outputGain
            onGainUpdated: gain => root.track.setOutputGain(gain)
        }
    }

    Separator {
        side: Separator.BOTTOM
    }

    MainMenuPopup {
        id: trackMenu
        objectName: "trackMenu"

        enabled: !Project.transport.isRecording

        MainMenuItem {
            objectName: "selectAllClipsItem"
            text: "Select All Clips"
            onTriggered: root.trackList.selectClips(root.index, root.index, 0, -1, SelectionStyle.Mono)
        }
        MainMenuItem {
            objectName: "selectClipsFromPlayheadItem"
            text: "Select Clips From Playhead"
            onTriggered: root.trackList.selectClips(root.index, root.index, Project.transport.playheadPositionInSeconds, -1,
                                                    SelectionStyle.Mono)
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "renameTrackItem"
            text: "Rename Track"
            onTriggered: root.startRenaming()
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "moveTrackUpItem"
            text: "Move Track Up"
            enabled: root.index > 0
            onTriggered: root.trackList.swapTracks(root.index, root.index - 1)
        }
        MainMenuItem {
            objectName: "moveTrackDownItem"
            text: "Move Track Down"
            enabled: root.index < root.trackList.numberOfTracks - 1
            onTriggered: root.trackList.swapTracks(root.index, root.index + 1)
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "insertTrackAboveItem"
            text: "Insert Track Above"
            enabled: !root.listFull
            onTriggered: root.trackList.addTrack(root.index)
        }
        MainMenuItem {
            objectName: "insertTrackBelowItem"
            text: "Insert Track Below"
            enabled: !root.listFull
            onTriggered: root.trackList.addTrack(root.index + 1)
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "deleteTrackItem"
            text: "Delete Track"
            onTriggered: root.trackList.deleteTrack(root.index)
        }
    }
}
