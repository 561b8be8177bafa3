// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import Marnic.Views

// The master track: its header and the waveform of the mix as last played.
Rectangle {
    id: root

    required property int headerWidth
    required property real viewWidth
    required property real pixelsPerSecond

    signal selectEffectRequested(string title, int trackIndex, int slotIndex)

    color: "#18171c"

    MasterTrackHeader {
        width: root.headerWidth
        height: parent.height
        onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                              slotIndex)
    }

    WaveformView {
        id: masterWaveform
        x: root.headerWidth
        y: 4
        width: root.viewWidth
        height: parent.height - 8
        visible: width >= 1
        audioEngine: AudioEngine
        sourceAudioId: "cache:///master"
        pixelsPerSecond: root.pixelsPerSecond
        sourceRegionStart: Project.timelineVisibleStart
        sourceRegionEnd: Project.timelineVisibleEnd
        fullSourceRegionStart: Project.timelineVisibleStart
        fullSourceRegionEnd: Project.timelineVisibleEnd
        waveformColor: "#54cd7a"

        Connections {
            target: Project
            function onMasterCacheUpdated() {
                masterWaveform.update()
            }
        }
    }
}
