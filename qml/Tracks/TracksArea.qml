// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import Marnic.Views
import "../Controls"
import ".."

// The tracks area: headers on the left, lanes under the ruler and chapter track,
// the master track and the mini-map at the bottom; zoom, scrolling, follow mode,
// the playhead, the clip marquee, the time region and dropped audio files.
Item {
    id: root

    readonly property alias trackList: trackList
    readonly property real pixelsPerSecond: Project.pixelsPerSecond
    readonly property real minimumPixelsPerSecond: 0.25
    readonly property real maximumPixelsPerSecond: 24000
    readonly property real defaultPixelsPerSecond: 24
    readonly property int rowHeight: 150
    readonly property int headerWidth: 360
    readonly property int headerBarHeight: 80
    readonly property int masterHeight: 150
    readonly property int miniMapHeight: 46

    // An effect slot asks for the effects window, titled `title`.
    signal selectEffectRequested(string title, int trackIndex, int slotIndex)
    // A missing clip asks where its audio file went.
    signal locateRequested(string source)

    // The gesture on empty lane space: "marquee", "region" or "".
    property string gesture: ""
    property point gestureStart
    property int marqueeStyle: SelectionStyle.Empty

    function zoomValueOf(pps: real): real {
        return Math.log2(pps) + 2
    }

    // Zooms to `pps`: around `anchor` seconds (kept in place on screen), or,
    // with a negative anchor, with the playhead in the middle of the view.
    function setPixelsPerSecond(pps: real, anchor: real) {
        const oldPps = root.pixelsPerSecond
        const oldX = lanes.contentX
        Project.pixelsPerSecond = pps
        const newPps = Project.pixelsPerSecond
        if (anchor < 0)
            root.scrollTo(Project.playheadPositionInSeconds * newPps - lanes.width / 2)
        else
            root.scrollTo(oldX + anchor * (newPps - oldPps))
        root.writeViewportWidth()
    }

    function changeZoomLevel(delta: real, anchor: real) {
        const zoom = Math.max(zoomValueOf(minimumPixelsPerSecond),
                              Math.min(zoomValueOf(maximumPixelsPerSecond), zoomValueOf(root.pixelsPerSecond) + delta))
        root.setPixelsPerSecond(Math.pow(2, zoom - 2), anchor)
    }

    function resetZoomLevel() {
        root.setPixelsPerSecond(root.defaultPixelsPerSecond, -1)
    }

    function scrollTo(x: real) {
        lanes.contentX = Math.max(0, Math.min(lanes.contentWidth - lanes.width, Math.round(x)))
    }

    function scrollVerticallyTo(y: real) {
        lanes.contentY = Math.max(0, Math.min(lanes.contentHeight - lanes.height, y))
    }

    // The visible time range, for the ruler, the waveforms and the mini-map.
    function writeVisibleRange() {
        const start = lanes.contentX / root.pixelsPerSecond
        Project.timelineVisibleStart = start
        Project.timelineVisibleEnd = start + lanes.width / root.pixelsPerSecond
    }

    // The view's width in seconds, which the project's end (and so the content
    // width) depends on: written only when the width or the zoom changed.
    function writeViewportWidth() {
        Project.projectViewportWidthInSeconds = lanes.width / root.pixelsPerSecond
        root.writeVisibleRange()
    }

    // Keeps the playhead in view while follow mode is on.
    function follow() {
        if (!Project.playheadFollowModeOn)
            return
        const playhead = Project.playheadPositionInSeconds
        const start = lanes.contentX / root.pixelsPerSecond
        const end = start + lanes.width / root.pixelsPerSecond
        const middle = (start + end) / 2
        const width = end - start
        if (playhead > end + 0.1)
            root.scrollTo((playhead - width) * root.pixelsPerSecond)
        else if (playhead < start)
            root.scrollTo(playhead * root.pixelsPerSecond)
        else if (playhead < middle)
            return
        else if (playhead > middle + 0.1)
            root.scrollTo((start + 0.035) * root.pixelsPerSecond)
        else
            root.scrollTo(playhead * root.pixelsPerSecond - lanes.width / 2)
    }

    function startGesture(position: point, modifiers: int) {
        root.forceActiveFocus()
        if (modifiers === Qt.NoModifier) {
            Project.deselectAllClips()
            Project.deselectChapter()
        }
        Project.playheadPositionInSeconds = Math.max(0, position.x / root.pixelsPerSecond)
        root.gestureStart = position
        if (modifiers & Qt.AltModifier) {
            root.gesture = "region"
            Project.selectionRegionOn = false
        } else {
            root.gesture = "marquee"
            root.marqueeStyle = (modifiers & Qt.ControlModifier) ? SelectionStyle.Toggle
                                                                 : ((modifiers & Qt.ShiftModifier) ? SelectionStyle.Union
                                                                                                   : SelectionStyle.Mono)
        }
        root.dragGesture(position)
    }

    function dragGesture(position: point) {
        const left = Math.max(0, Math.min(root.gestureStart.x, position.x))
        const right = Math.min(content.width, Math.max(root.gestureStart.x, position.x))
        if (root.gesture === "marquee") {
            marquee.x = left
            marquee.y = Math.min(root.gestureStart.y, position.y)
            marquee.width = right - left
            marquee.height = Math.abs(position.y - root.gestureStart.y)
            marquee.visible = true
            Project.marqueeChanged(Math.floor(marquee.y / root.rowHeight),
                                   Math.floor((marquee.y + marquee.height) / root.rowHeight),
                                   marquee.x / root.pixelsPerSecond,
                                   (marquee.x + marquee.width) / root.pixelsPerSecond, root.marqueeStyle)
        } else if (root.gesture === "region") {
            const top = Math.floor(Math.min(root.gestureStart.y, position.y) / root.rowHeight) * root.rowHeight
            const bottom = Math.ceil(Math.max(root.gestureStart.y, position.y) / root.rowHeight) * root.rowHeight
            region.x = left
            region.width = right - left
            region.y = top
            region.height = Math.max(root.rowHeight, bottom - top)
            region.visible = true
        }
    }

    function endGesture() {
        if (root.gesture === "marquee") {
            const first = Math.floor(marquee.y / root.rowHeight)
            const last = Math.floor((marquee.y + marquee.height) / root.rowHeight)
            const start = marquee.x / root.pixelsPerSecond
            const end = (marquee.x + marquee.width) / root.pixelsPerSecond
            trackList.selectClips(first, last, start, end, root.marqueeStyle)
            root.marqueeStyle = SelectionStyle.Empty
            Project.marqueeChanged(first, last, start, end, SelectionStyle.Empty)
            marquee.visible = false
        } else if (root.gesture === "region") {
            Project.selectionRegionOn = true
        }
        root.gesture = ""
    }

    function clearRegion() {
        region.visible = false
        Project.selectionRegionOn = false
    }

    // The region's tracks and times, for the track list's region commands.
    function regionCommand(command) {
        command(Math.floor(region.y / root.rowHeight), Math.floor((region.y + region.height) / root.rowHeight),
                region.x / root.pixelsPerSecond, (region.x + region.width) / root.pixelsPerSecond)
        root.clearRegion()
    }

    focus: true
    onActiveFocusChanged: {
        if (!activeFocus && region.visible)
            root.clearRegion()
    }
    Keys.onEscapePressed: root.clearRegion()

    TrackListViewModel {
        id: trackList
        project: Project
    }

    Connections {
        target: Project
        function onPlayheadPositionInSecondsChanged() {
            root.follow()
        }
        // The zoom may change from elsewhere too (a project opened).
        function onPixelsPerSecondChanged() {
            root.writeViewportWidth()
        }
        function onSeekToStart() {
            if (Project.isRecording)
                return
            Project.playheadPositionInSeconds = 0
            root.scrollTo(0)
        }
        function onSeekToEnd() {
            if (Project.isRecording)
                return
            Project.playheadPositionInSeconds = (lanes.contentWidth - 1) / root.pixelsPerSecond
            root.scrollTo(lanes.contentWidth)
        }
        function onAllClipsSelected() {
            trackList.selectClips(0, trackList.numberOfTracks - 1, 0, -1, SelectionStyle.Mono)
        }
        function onSelectionRegionCopied() {
            root.regionCommand((a, b, c, d) => trackList.copyClipsInRegion(a, b, c, d))
        }
        function onSelectionRegionCut() {
            root.regionCommand((a, b, c, d) => trackList.cutClipsInRegion(a, b, c, d))
        }
        function onSelectionRegionDeleted() {
            root.regionCommand((a, b, c, d) => trackList.deleteClipsInRegion(a, b, c, d))
        }
        function onClipsWillReload() {
            if (region.visible)
                root.clearRegion()
        }
        function onIndicatorLinePositionUpdated(position, released) {
            guide.x = position - lanes.contentX
            guide.visible = !released
        }
    }

    // ---- the left column ------------------------------------------------------

    Rectangle {
        id: headerColumnTop
        width: root.headerWidth
        height: root.headerBarHeight
        color: Theme.windowBackground

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 8

            AddTrackButton {
                trackList: root.trackList
                // The new track scrolled into view.
                onTrackAdded: index => root.scrollVerticallyTo((index + 1) * root.rowHeight - lanes.height)
            }
            FollowButton {}
        }
    }

    Flickable {
        id: headerColumn
        y: root.headerBarHeight
        width: root.headerWidth
        height: lanes.height
        interactive: false
        clip: true
        contentHeight: lanes.contentHeight
        contentY: lanes.contentY

        Column {
            Repeater {
                model: trackList

                TrackHeader {
                    trackList: root.trackList
                    onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                                          slotIndex)
                }
            }
        }
    }

    // ---- the header bar: ruler and chapter track ------------------------------

    Item {
        id: headerBar
        x: root.headerWidth
        width: lanes.width
        height: root.headerBarHeight
        clip: true

        TimeRulerView {
            anchors.fill: parent
            visible: width >= 1 && height >= 1
            offsetX: lanes.contentX
            visibleStart: Project.timelineVisibleStart
            visibleEnd: Project.timelineVisibleEnd
            pixelsPerSecond: root.pixelsPerSecond
            baseColor: Theme.lightText
            textColor: Theme.secondaryText
        }

        // The chapters, in the lanes' time: scrolled with them.
        ChapterMarkerArea {
            objectName: "chapterTrack"
            x: -lanes.contentX
            width: lanes.contentWidth
            height: 39
            pixelsPerSecond: root.pixelsPerSecond
        }
    }

    // ---- the lanes ------------------------------------------------------------

    Flickable {
        id: lanes
        objectName: "lanes"
        x: root.headerWidth
        y: root.headerBarHeight
        width: root.width - root.headerWidth
        height: Math.max(0, root.height - root.headerBarHeight - root.masterHeight - root.miniMapHeight)
        interactive: false
        clip: true
        contentWidth: Math.max(width, root.pixelsPerSecond * Project.endOfProjectInSeconds)
        contentHeight: trackList.numberOfTracks * root.rowHeight
        onContentXChanged: root.writeVisibleRange()
        onWidthChanged: root.writeViewportWidth()

        Item {
            id: content
            width: lanes.contentWidth
            height: Math.max(lanes.height, lanes.contentHeight)

            // Empty space below the last lane also starts a marquee.
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => root.startGesture(Qt.point(mouse.x, mouse.y), mouse.modifiers)
                onPositionChanged: mouse => root.dragGesture(Qt.point(mouse.x, mouse.y))
                onReleased: root.endGesture()
            }

            // Placed by index rather than by a column, which would close up the
            // hidden lanes.
            Repeater {
                model: trackList

                Track {
                    id: lane
                    y: lane.index * root.rowHeight
                    width: content.width
                    inView: lane.y + root.rowHeight > lanes.contentY && lane.y < lanes.contentY + lanes.height
                    visible: lane.inView
                    trackList: root.trackList
                    pixelsPerSecond: root.pixelsPerSecond
                    visibleStart: Project.timelineVisibleStart
                    visibleEnd: Project.timelineVisibleEnd
                    onEmptySpacePressed: (position, modifiers) => root.startGesture(lane.mapToItem(content, position),
                                                                                     modifiers)
                    onEmptySpaceDragged: position => root.dragGesture(lane.mapToItem(content, position))
                    onEmptySpaceReleased: root.endGesture()
                    onLocateRequested: source => root.locateRequested(source)
                }
            }

            ClipMarquee {
                id: marquee
                objectName: "marquee"
            }

            // An audio file dragged in from the desktop goes where the drag
            // entered the lanes: that time, on the row under it.
            DropZone {
                id: audioDrop
                objectName: "audioDrop"

                property point entry

                anchors.fill: parent
                fileExtensions: ["wav", "mp3"]
                onEntered: drag => entry = Qt.point(drag.x, Math.floor(drag.y / root.rowHeight) * root.rowHeight)
                onDropAccepted: fileUrl => Project.importAudioFile(fileUrl, Math.floor(entry.y / root.rowHeight),
                                                                   entry.x / root.pixelsPerSecond)
            }

            Rectangle {
                objectName: "dropLine"
                visible: audioDrop.containsDrag
                x: audioDrop.entry.x
                y: audioDrop.entry.y
                width: 1
                height: root.rowHeight
                color: Theme.accentGreen
            }

            TimeRegion {
                id: region
                objectName: "timeRegion"

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: regionMenu.popup()
                }
            }
        }
    }

    // The dragged chapter's guide through the lanes.
    Rectangle {
        id: guide
        visible: false
        y: root.headerBarHeight
        width: 1
        height: lanes.height
        color: Qt.rgba(1, 1, 1, 0.16)
        transform: Translate {
            x: root.headerWidth
        }
    }

    MainMenuPopup {
        id: regionMenu

        MainMenuItem {
            text: "Copy Region"
            onTriggered: root.regionCommand((a, b, c, d) => trackList.copyClipsInRegion(a, b, c, d))
        }
        MainMenuItem {
            text: "Cut Region"
            onTriggered: root.regionCommand((a, b, c, d) => trackList.cutClipsInRegion(a, b, c, d))
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Delete Region"
            enabled: !Project.isRecording
            onTriggered: root.regionCommand((a, b, c, d) => trackList.deleteClipsInRegion(a, b, c, d))
        }
    }

    // Wheel: Control zooms around the pointer, Shift scrolls sideways, anything
    // else scrolls both ways; scrolling by hand ends follow mode while playing.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const dx = -(wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 4)
            const dy = -(wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 4)
            if ((wheel.modifiers & Qt.ControlModifier) && dy !== 0) {
                const anchor = (lanes.contentX + Math.max(0, wheel.x - root.headerWidth)) / root.pixelsPerSecond
                // Turned away from the user (a negative delta here) zooms out.
                root.changeZoomLevel(dy < 0 ? -0.1 : 0.1, anchor)
            } else if (wheel.modifiers & Qt.ShiftModifier) {
                Project.turnOffPlayheadFollowModeIfNeeded()
                root.scrollTo(lanes.contentX + (dy !== 0 ? dy : dx))
            } else {
                Project.turnOffPlayheadFollowModeIfNeeded()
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
            const anchor = (lanes.contentX + centroid.position.x - root.headerWidth) / root.pixelsPerSecond
            root.changeZoomLevel(4 * (activeScale - lastScale), anchor)
            lastScale = activeScale
        }
    }

    // ---- the master track and the mini-map --------------------------------------

    Rectangle {
        id: master
        y: root.height - root.miniMapHeight - root.masterHeight
        width: root.width
        height: root.masterHeight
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
            width: lanes.width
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
