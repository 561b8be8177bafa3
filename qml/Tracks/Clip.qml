// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import Marnic.Views
import "../Controls"

// One clip of a lane: its waveform and fades, a header to move it by, edges to
// trim it, handles for its fades and its menu. Gestures preview in the item and
// change the model only on release.
Item {
    id: root

    required property ClipViewModel clipModel
    required property ClipListViewModel clipList
    required property TrackListViewModel trackList
    required property int trackIndex
    required property real pixelsPerSecond
    // The part of the timeline the lane keeps clips for (the view and some on each
    // side), so the waveform of a long clip draws only that.
    required property real visibleStart
    required property real visibleEnd
    // The clip's menu is the lane's; it opens over this clip.
    signal menuRequested()

    // Its audio file could not be read (moved or deleted): drawn hatched and grey,
    // named "Missing: …".
    readonly property bool missing: Project.missingSourceCount > 0
                                    && Project.isSourceMissing(root.clipModel.sourceAudioId)

    // What the marquee in progress makes of this clip (a SelectionStyle).
    readonly property int marqueeStyle: root.trackIndex >= Timeline.marqueeFirstTrack
                                        && root.trackIndex <= Timeline.marqueeLastTrack
                                        && root.clipModel.trackRegionStart < Timeline.marqueeEnd
                                        && root.clipModel.trackRegionEnd > Timeline.marqueeStart
                                        ? Timeline.marqueeStyle : SelectionStyle.Empty

    // Where the selected clips are being dragged to.
    readonly property real moveSeconds: root.clipModel.isSelected ? Project.selectedClipsMoveSeconds : 0
    readonly property int moveTracks: root.clipModel.isSelected ? Project.selectedClipsMoveTracks : 0
    // Without a trim under way these are 0 and depend on nothing else, so zooming
    // does not evaluate them for every clip.
    readonly property real startOffset: leftEdge.dragPixels === 0 ? 0
        : Math.max(-Math.min(root.clipModel.sourceRegionStart, root.clipModel.trackRegionStart),
                   Math.min(leftEdge.dragPixels / root.pixelsPerSecond,
                            root.clipModel.sourceRegionEnd - root.clipModel.sourceRegionStart - 0.0005))
    readonly property real endOffset: rightEdge.dragPixels === 0 ? 0
        : Math.min(root.clipModel.sourceAudioDuration - root.clipModel.sourceRegionEnd,
                   Math.max(rightEdge.dragPixels / root.pixelsPerSecond,
                            root.clipModel.sourceRegionStart + 0.0005 - root.clipModel.sourceRegionEnd))
    readonly property real trackStart: root.clipModel.trackRegionStart + root.startOffset
    readonly property real trackEnd: root.clipModel.trackRegionEnd + root.endOffset
    readonly property bool highlighted: root.marqueeStyle === SelectionStyle.Empty
                                        ? root.clipModel.isSelected
                                        : (root.marqueeStyle === SelectionStyle.Toggle ? !root.clipModel.isSelected : true)
    readonly property bool recording: root.clipModel.isRecording

    objectName: "clip-" + root.clipModel.clipId
    x: (root.trackStart + root.moveSeconds) * root.pixelsPerSecond
    y: 4 + root.moveTracks * Timeline.rowHeight
    width: Math.max(2, root.trackEnd * root.pixelsPerSecond - root.trackStart * root.pixelsPerSecond)
    height: Timeline.rowHeight - 8

    Connections {
        target: root.clipModel
        function onAudioUpdated() {
            waveform.update()
        }
    }

    // The last pixel column stays empty, so neighbouring clips show a gap.
    Rectangle {
        id: body
        width: parent.width - 1
        height: parent.height
        color: root.recording ? "#e85858" : root.missing ? "#4a4856" : (root.highlighted ? "#43ae64" : "#5063e7")
        border.width: root.clipModel.isSelected ? 1 : 0
        border.color: "#b5dbc1"
        clip: true

        WaveformView {
            id: waveform
            // Only the visible part of the clip is drawn.
            readonly property real shownStart: Math.max(root.trackStart, root.visibleStart)
            readonly property real shownEnd: Math.min(root.trackEnd, root.visibleEnd)
            x: (shownStart - root.trackStart) * root.pixelsPerSecond
            y: 20
            readonly property real shownWidth: (shownEnd - shownStart) * root.pixelsPerSecond
            // Under a pixel there is nothing to paint (a take that has just begun, a
            // clip at the edge of the view): the width drops to 0 so that no painter
            // is started on an empty image while the item is still being hidden.
            width: shownWidth >= 1 ? shownWidth : 0
            height: parent.height - 20
            visible: width > 0 && height >= 1
            audioEngine: AudioEngine
            sourceAudioId: root.clipModel.sourceAudioId
            pixelsPerSecond: root.pixelsPerSecond
            sourceRegionStart: root.clipModel.sourceRegionStart + root.startOffset + (shownStart - root.trackStart)
            sourceRegionEnd: sourceRegionStart + (shownEnd - shownStart)
            fullSourceRegionStart: root.clipModel.sourceRegionStart + root.startOffset
            fullSourceRegionEnd: root.clipModel.sourceRegionEnd + root.endOffset
            sourceFadeInDuration: root.clipModel.fadeInDuration
            sourceFadeOutDuration: root.clipModel.fadeOutDuration
            gainDb: gainHandle.shownGainDb
            waveformColor: Qt.rgba(1, 1, 1, 0.6)
        }

        FadesOverlay {
            anchors.fill: waveform
            visible: waveform.visible && hasVisibleFade
            pixelsPerSecond: root.pixelsPerSecond
            sourceRegionStart: waveform.sourceRegionStart
            sourceRegionEnd: waveform.sourceRegionEnd
            fullSourceRegionStart: waveform.fullSourceRegionStart
            fullSourceRegionEnd: waveform.fullSourceRegionEnd
            sourceFadeInDuration: fadeIn.dragPixels === 0 ? root.clipModel.fadeInDuration
                : Math.max(0, root.clipModel.fadeInDuration + fadeIn.dragPixels / root.pixelsPerSecond)
            sourceFadeOutDuration: fadeOut.dragPixels === 0 ? root.clipModel.fadeOutDuration
                : Math.max(0, root.clipModel.fadeOutDuration - fadeOut.dragPixels / root.pixelsPerSecond)
        }

        MouseArea {
            id: bodyArea
            anchors.fill: parent
            anchors.topMargin: 20
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            onPressed: mouse => {
                if (mouse.button === Qt.LeftButton) {
                    if (mouse.modifiers !== Qt.NoModifier) {
                        mouse.accepted = false
                        return
                    }
                    root.trackList.selectTrack(root.clipList.trackId)
                    Project.transport.playheadPositionInSeconds = root.trackStart + (mouse.x / root.pixelsPerSecond)
                } else if (!root.clipModel.isSelected) {
                    root.clipList.selectClip(root.clipModel.clipId)
                }
            }
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    root.menuRequested()
            }
        }
    }

    // Hatching over a missing clip's body: nothing of it can be heard. Only over
    // the part in view, as the waveform: a long clip zoomed in is wider than any
    // image may be.
    Canvas {
        objectName: "missingHatch"
        x: waveform.x
        y: 20
        width: waveform.width
        height: root.height - 20
        visible: root.missing && width > 0
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            const context = getContext("2d")
            context.clearRect(0, 0, width, height)
            context.strokeStyle = "rgba(255, 255, 255, 0.18)"
            context.lineWidth = 2
            context.beginPath()
            for (let x = -height; x < width; x += 10) {
                context.moveTo(x, height)
                context.lineTo(x + height, 0)
            }
            context.stroke()
        }
    }

    ClipHeader {
        objectName: "clipHeader"
        width: body.width
        clipModel: root.clipModel
        clipHeight: root.height
        missing: root.missing
        onPressedOnClip: {
            if (!root.clipModel.isSelected)
                root.clipList.selectClip(root.clipModel.clipId)
        }
        onClickedOnClip: root.clipList.selectClip(root.clipModel.clipId)
        onMenuRequested: {
            if (!root.clipModel.isSelected)
                root.clipList.selectClip(root.clipModel.clipId)
            root.menuRequested()
        }
        onMoved: (pixels, below, above, released) => {
            const seconds = Math.floor(pixels) / root.pixelsPerSecond
            // The clip follows the pointer down or up one track at a time: the
            // pointer is measured against where the clip is shown now.
            const tracks = root.moveTracks + (below ? 1 : (above ? -1 : 0))
            if (released) {
                // Where the pointer let go, even when no move reached the item
                // between the last preview and the release (a busy frame).
                Project.requestMoveSelectedClips(seconds, tracks, false)
                // The shift rebuilds the lanes' clips, this one too: the preview
                // ends first.
                const movedTracks = root.moveTracks
                const movedSeconds = root.moveSeconds
                Project.requestMoveSelectedClips(0, 0, true)
                root.clipList.shiftSelectedClips(movedTracks, movedSeconds)
            } else {
                Project.requestMoveSelectedClips(seconds, tracks, false)
            }
        }
    }

    TrimEdge {
        id: leftEdge
        objectName: "leftEdge"
        height: root.height
        enabled: !root.recording
        onTrimReleased: root.clipList.adjustClipRegion(root.clipModel.clipId, root.trackStart, root.clipModel.trackRegionEnd)
    }

    TrimEdge {
        id: rightEdge
        objectName: "rightEdge"
        x: body.width - width
        height: root.height
        enabled: !root.recording
        onTrimReleased: root.clipList.adjustClipRegion(root.clipModel.clipId, root.clipModel.trackRegionStart, root.trackEnd)
    }

    HoverHandler {
        id: hover
    }
    readonly property bool showFadeHandles: (hover.hovered || bodyArea.containsMouse || fadeIn.active || fadeOut.active
                                             || gainHandle.active)
                                            && !Project.transport.isRecording

    GainHandle {
        id: gainHandle
        objectName: "gainHandle"
        y: 20
        width: body.width
        height: root.height - 20
        clipModel: root.clipModel
        clipHovered: root.showFadeHandles
        enabled: !root.recording
        onGainChosen: gainDb => root.clipList.setClipGain(root.clipModel.clipId, gainDb)
    }

    FadeHandle {
        id: fadeIn
        objectName: "fadeInHandle"
        visible: root.showFadeHandles
        x: Math.max(0, root.clipModel.fadeInDuration * root.pixelsPerSecond + dragPixels)
        y: 20
        onReleased: pixels => root.clipModel.adjustFadeIn(Math.max(0, root.clipModel.fadeInDuration + pixels / root.pixelsPerSecond))
    }

    FadeHandle {
        id: fadeOut
        visible: root.showFadeHandles
        x: Math.min(body.width - 8, body.width - 8 - root.clipModel.fadeOutDuration * root.pixelsPerSecond + dragPixels)
        y: 20
        onReleased: pixels => root.clipModel.adjustFadeOut(Math.max(0, root.clipModel.fadeOutDuration - pixels / root.pixelsPerSecond))
    }
}
