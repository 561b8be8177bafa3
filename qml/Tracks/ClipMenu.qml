// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import ".."

// A clip's context menu; off while the clip is being recorded into.
MainMenuPopup {
    id: root

    // The clip whose menu is open; one menu serves every clip of a lane.
    property ClipViewModel clipModel: null
    required property ClipListViewModel clipList
    required property TrackListViewModel trackList
    required property int trackIndex

    // The clip may be gone a moment before this menu is.
    readonly property bool playheadInside: root.clipModel !== null
                                           && Project.transport.playheadPositionInSeconds > root.clipModel.trackRegionStart
                                           && Project.transport.playheadPositionInSeconds < root.clipModel.trackRegionEnd

    // Its audio file could not be read: the user is asked where it went.
    signal locateRequested(string source)
    // The user asked to type the clip's gain.
    signal gainRequested(ClipViewModel clip)

    enabled: root.clipModel !== null && !root.clipModel.isRecording

    MainMenuItem {
        objectName: "locateMenuItem"
        text: "Locate…"
        enabled: root.clipModel !== null && Project.missingSourceCount > 0
                 && Project.isSourceMissing(root.clipModel.sourceAudioId)
        onTriggered: root.locateRequested(root.clipModel.sourceAudioId)
    }
    MainMenuSeparator {}
    MainMenuItem {
        text: "Split Clip at Playhead"
        enabled: root.playheadInside
        onTriggered: root.clipList.cutClipByRegion(root.clipModel.clipId, Project.transport.playheadPositionInSeconds,
                                                   Project.transport.playheadPositionInSeconds)
    }
    MainMenuSeparator {}
    MainMenuItem {
        text: "Reset Fade In"
        onTriggered: root.clipModel.resetFadeIn()
    }
    MainMenuItem {
        text: "Reset Fade Out"
        onTriggered: root.clipModel.resetFadeOut()
    }
    MainMenuSeparator {}
    MainMenuItem {
        objectName: "clipGainMenuItem"
        text: "Clip Gain…"
        onTriggered: root.gainRequested(root.clipModel)
    }
    MainMenuItem {
        objectName: "levelClipsMenuItem"
        text: "Level Clips"
        enabled: Project.leveller.progress < 0
        onTriggered: Project.leveller.levelClips()
    }
    MainMenuSeparator {}
    MainMenuItem {
        text: "Copy Clips"
        onTriggered: Project.copySelectedClips()
    }
    MainMenuItem {
        text: "Cut Clips"
        onTriggered: Project.cutSelectedClips()
    }
    MainMenuSeparator {}
    MainMenuItem {
        text: "Delete Clips"
        onTriggered: Project.deleteAllSelectedClips()
    }
    MainMenuSeparator {}
    MainMenuItem {
        text: "Select All Clips on Track"
        onTriggered: root.trackList.selectClips(root.trackIndex, root.trackIndex, 0, -1, SelectionStyle.Mono)
    }
    MainMenuItem {
        text: "Select All From This Clip"
        onTriggered: root.trackList.selectClips(root.trackIndex, root.trackIndex, root.clipModel.trackRegionStart, -1,
                                                SelectionStyle.Mono)
    }
}
