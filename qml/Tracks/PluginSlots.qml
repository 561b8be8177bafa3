// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels

// The four effect slots of a track or of the master, one row each, as the
// strip's view model reports them.
Column {
    id: root

    // The track, or the project for the master strip.
    required property PluginSlotDataAdaptor slotData
    // The strip's index in the track order; the master's is -1.
    required property int trackIndex
    required property string trackName

    signal selectEffectRequested(string title, int trackIndex, int slotIndex)

    spacing: 3

    Repeater {
        // The strip's view model goes a moment before the rows do when the tracks
        // reload: the rows then show nothing rather than fail.
        model: root.slotData ? root.slotData.fxSlotNameList.length : 0

        PluginSlot {
            objectName: "pluginSlot"
            width: root.width
            trackIndex: root.trackIndex
            trackName: root.trackName
            ready: root.slotData ? root.slotData.fxSlotReadyList[index] : false
            pluginName: root.slotData ? root.slotData.fxSlotNameList[index] : ""
            bypassed: root.slotData ? root.slotData.fxSlotBypassList[index] : false
            editorOpen: root.slotData ? root.slotData.fxSlotEditorStateList[index] : false
            onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                                   slotIndex)
        }
    }
}
