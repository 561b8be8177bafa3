// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import Marnic.Views
import "../Controls"
import ".."

// The tracks area: headers on the left, lanes under the ruler and chapter track,
// the master track and the mini-map at the bottom. It owns the zoom, the scroll
// position and follow mode; the maths are the Timeline's.
Item {
    id: root

    readonly property alias trackList: trackList
    readonly property real pixelsPerSecond: Project.pixelsPerSecond
    readonly property int rowHeight: Timeline.rowHeight
    readonly property int headerWidth: 360
    readonly property int headerBarHeight: 80
    readonly property int masterHeight: 150
    readonly property int miniMapHeight: 46

    // An effect slot asks for the effects window, titled `title`.
    signal selectEffectRequested(string title, int trackIndex, int slotIndex)
    // A missing clip asks where its audio file went.
    signal locateRequested(string source)

    // Zooms to `pps`: around `anchor` seconds (kept in place on screen), or,
    // with a negative anchor, with the playhead in the middle of the view.
    function setPixelsPerSecond(pps: real, anchor: real) {
        const oldPps = root.pixelsPerSecond
        const oldX = lanes.contentX
        Project.pixelsPerSecond = pps
        root.scrollTo(Timeline.scrollAfterZoom(oldX, oldPps, Project.pixelsPerSecond, anchor,
                                               Project.transport.playheadPositionInSeconds, lanes.width))
        root.writeViewportWidth()
    }

    function changeZoomLevel(steps: real, anchor: real) {
        root.setPixelsPerSecond(Timeline.zoomedBy(root.pixelsPerSecond, steps), anchor)
    }

    function resetZoomLevel() {
        root.setPixelsPerSecond(Timeline.defaultPixelsPerSecond, -1)
    }

    function scrollTo(x: real) {
        lanes.contentX = Timeline.clampedScroll(x, lanes.contentWidth, lanes.width)
    }

    function scrollVerticallyTo(y: real) {
        lanes.contentY = Math.max(0, Math.min(lanes.contentHeight - lanes.height, y))
    }

    // The visible time range, for the ruler, the waveforms and the mini-map.
    function writeVisibleRange() {
        const start = Timeline.timeAt(lanes.contentX, root.pixelsPerSecond)
        Project.timelineVisibleStart = start
        Project.timelineVisibleEnd = start + Timeline.timeAt(lanes.width, root.pixelsPerSecond)
    }

    // The view's width in seconds, which the project's end (and so the content
    // width) depends on: written only when the width or the zoom changed.
    function writeViewportWidth() {
        Project.projectViewportWidthInSeconds = Timeline.timeAt(lanes.width, root.pixelsPerSecond)
        root.writeVisibleRange()
    }

    function seekToStart() {
        if (Project.transport.isRecording)
            return
        Project.transport.playheadPositionInSeconds = 0
        root.scrollTo(0)
    }

    function seekToEnd() {
        if (Project.transport.isRecording)
            return
        Project.transport.playheadPositionInSeconds = Timeline.timeAt(lanes.contentWidth - 1, root.pixelsPerSecond)
        root.scrollTo(lanes.contentWidth)
    }

    function selectAllClips() {
        trackList.selectClips(0, trackList.numberOfTracks - 1, 0, -1, SelectionStyle.Mono)
    }

    // The time region's edits: "copy", "cut" or "delete".
    function editRegion(edit: string) {
        lanes.regionCommand((a, b, c, d) => edit === "copy" ? trackList.copyClipsInRegion(a, b, c, d)
                                          : edit === "cut" ? trackList.cutClipsInRegion(a, b, c, d)
                                          : trackList.deleteClipsInRegion(a, b, c, d))
    }

    // Shorten Pauses, in the time region when there is one.
    function shortenPauses() {
        if (lanes.regionShown)
            lanes.regionCommand((first, last, from, to) => shortenPausesDialog.openFor(true, from, to))
        else
            shortenPausesDialog.openFor(false, 0, 0)
    }

    focus: true
    onActiveFocusChanged: {
        if (!activeFocus && lanes.regionShown)
            lanes.clearRegion()
    }
    Keys.onEscapePressed: lanes.clearRegion()

    TrackListViewModel {
        id: trackList
        project: Project
    }

    ShortenPausesDialog {
        id: shortenPausesDialog
        objectName: "shortenPausesDialog"
        pauses: Project.pauses
    }

    Connections {
        target: Project.transport
        // Follow mode, and any recording, keep the playhead in view.
        function onPlayheadPositionInSecondsChanged() {
            if (!Project.transport.keepsPlayheadInView)
                return
            const x = Timeline.followScroll(Project.transport.playheadPositionInSeconds, lanes.contentX, lanes.width,
                                            root.pixelsPerSecond)
            if (x >= 0)
                root.scrollTo(x)
        }
    }

    Connections {
        target: Project
        // The zoom may change from elsewhere too (a project opened).
        function onPixelsPerSecondChanged() {
            root.writeViewportWidth()
        }
        function onClipsWillReload() {
            if (lanes.regionShown)
                lanes.clearRegion()
        }
    }

    TrackHeaderColumn {
        width: root.headerWidth
        height: root.height
        trackList: trackList
        lanes: lanes
        barHeight: root.headerBarHeight
        // The new track scrolled into view.
        onTrackAdded: index => root.scrollVerticallyTo((index + 1) * Timeline.rowHeight - lanes.height)
        onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                              slotIndex)
    }

    TimelineHeaderBar {
        x: root.headerWidth
        width: lanes.width
        height: root.headerBarHeight
        lanes: lanes
        pixelsPerSecond: root.pixelsPerSecond
    }

    TrackLanes {
        id: lanes
        objectName: "lanes"
        x: root.headerWidth
        y: root.headerBarHeight
        width: root.width - root.headerWidth
        height: Math.max(0, root.height - root.headerBarHeight - root.masterHeight - root.miniMapHeight)
        trackList: trackList
        pixelsPerSecond: root.pixelsPerSecond
        onContentXChanged: root.writeVisibleRange()
        onWidthChanged: root.writeViewportWidth()
        onGestureStarted: root.forceActiveFocus()
        onLocateRequested: source => root.locateRequested(source)
    }

    // The dragged chapter's guide through the lanes.
    Rectangle {
        id: guide
        x: Timeline.guideX - lanes.contentX
        visible: Timeline.guideShown
        y: root.headerBarHeight
        width: 1
        height: lanes.height
        color: Qt.rgba(1, 1, 1, 0.16)
        transform: Translate {
            x: root.headerWidth
        }
    }

    // Wheel: Control zooms around the pointer, Shift scrolls sideways, anything
    // else scrolls both ways; scrolling by hand ends follow mode while playing.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const pixels = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
            const dx = -(pixels ? wheel.pixelDelta.x : wheel.angleDelta.x / 4)
            const dy = -(pixels ? wheel.pixelDelta.y : wheel.angleDelta.y / 4)
            if ((wheel.modifiers & Qt.ControlModifier) && dy !== 0) {
                const anchor = Timeline.timeAt(lanes.contentX + Math.max(0, wheel.x - root.headerWidth),
                                               root.pixelsPerSecond)
                // Turned away from the user (a negative delta here) zooms out.
                root.changeZoomLevel(dy < 0 ? -0.1 : 0.1, anchor)
            } else if (wheel.modifiers & Qt.ShiftModifier) {
                Project.transport.turnOffPlayheadFollowModeIfNeeded()
                root.scrollTo(lanes.contentX + (dy !== 0 ? dy : dx))
            } else {
                Project.transport.turnOffPlayheadFollowModeIfNeeded()
                root.scrollTo(lanes.contentX + dx)
                root.scrollVerticallyTo(lanes.contentY + dy)
            }
        }
    }

    PinchHandler {
        target: null
        property real lastScale: 1
        onActiveChanged: lastScale = 1
        onActiveScaleChanged: {
            const anchor = Timeline.timeAt(lanes.contentX + centroid.position.x - root.headerWidth, root.pixelsPerSecond)
            root.changeZoomLevel(4 * (activeScale - lastScale), anchor)
            lastScale = activeScale
        }
    }

    MasterStrip {
        y: root.height - root.miniMapHeight - root.masterHeight
        width: root.width
        height: root.masterHeight
        headerWidth: root.headerWidth
        viewWidth: lanes.width
        pixelsPerSecond: root.pixelsPerSecond
        onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                              slotIndex)
    }

    MiniMap {
        objectName: "miniMap"
        y: root.height - root.miniMapHeight
        width: root.width
        height: root.miniMapHeight
        onCentreRequested: seconds => root.scrollTo(seconds * root.pixelsPerSecond - lanes.width / 2)
    }

    Playhead {
        objectName: "playhead"
        y: 70
        height: root.height - root.miniMapHeight - 70
        pixelsPerSecond: root.pixelsPerSecond
        scrollX: lanes.contentX
        originX: root.headerWidth
        viewWidth: lanes.width
        visible: x >= root.headerWidth && x < root.width
    }
}
