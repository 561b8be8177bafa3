// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// The master strip's header: its effect slots and its output meter.
Rectangle {
    id: root

    // The owner shows the effects window for the slot.
    signal selectEffectRequested(string title, int trackIndex, int slotIndex)

    width: 360
    height: 150
    color: Theme.recessedBackground

    Text {
        objectName: "masterName"
        x: 14
        y: 8
        height: 26
        verticalAlignment: Text.AlignVCenter
        text: "Master"
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(14)
    }

    PluginSlots {
        objectName: "pluginSlots"
        x: 8
        y: 44
        width: 200
        slotData: Project.masterSlots
        trackIndex: Project.getMasterTrackIndex()
        trackName: "Master"
        onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                               slotIndex)
    }

    // Lined up with the tracks' output meters.
    TrackLevelMeter {
        objectName: "outputMeter"
        x: 222 + 36 + 8 + 38 + 8
        y: 8
        height: parent.height - 16
        text: "OUT"
        channelCount: Project.meters.masterOutputChannelCount
        leftAvg: Project.meters.masterOutputLevelLeftAvg
        leftPeak: Project.meters.masterOutputLevelLeftPeak
        rightAvg: Project.meters.masterOutputLevelRightAvg
        rightPeak: Project.meters.masterOutputLevelRightPeak
        gain: Project.masterGain
        onGainUpdated: gain => Project.setMasterGain(gain)
    }
}
