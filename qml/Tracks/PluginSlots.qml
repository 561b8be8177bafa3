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
        model: root.slotData.fxSlotNameList.length

        PluginSlot {
            objectName: "pluginSlot"
            width: root.width
            trackIndex: root.trackIndex
            trackName: root.trackName
            ready: root.slotData.fxSlotReadyList[index]
            pluginName: root.slotData.fxSlotNameList[index]
            bypassed: root.slotData.fxSlotBypassList[index]
            editorOpen: root.slotData.fxSlotEditorStateList[index]
            onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                                   slotIndex)
        }
    }
}
