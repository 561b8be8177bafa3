// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels
import "../Controls"
import ".."

// The lanes under the ruler, scrolled by the tracks area: a lane per track, the
// clip marquee and the time region drawn by dragging over empty space, and audio
// files dropped from the desktop.
Flickable {
    id: root

    required property TrackListViewModel trackList
    required property real pixelsPerSecond

    // What a drag over empty lane space does.
    enum Gesture { None, Marquee, Region }
    property int gesture: TrackLanes.Gesture.None
    property point gestureStart
    property int marqueeStyle: SelectionStyle.Empty
    readonly property bool regionShown: region.visible

    // A press on empty space: the tracks area takes the keyboard focus.
    signal gestureStarted()
    signal locateRequested(string source)

    interactive: false
    clip: true
    contentWidth: Math.max(width, root.pixelsPerSecond * Project.endOfProjectInSeconds)
    contentHeight: root.trackList.numberOfTracks * Timeline.rowHeight

    function startGesture(position: point, modifiers: int) {
        root.gestureStarted()
        if (modifiers === Qt.NoModifier) {
            Project.deselectAllClips()
            Project.deselectChapter()
        }
        Project.transport.playheadPositionInSeconds = Math.max(0, Timeline.timeAt(position.x, root.pixelsPerSecond))
        root.gestureStart = position
        if (modifiers & Qt.AltModifier) {
            root.gesture = TrackLanes.Gesture.Region
            Project.selectionRegionOn = false
        } else {
            root.gesture = TrackLanes.Gesture.Marquee
            root.marqueeStyle = (modifiers & Qt.ControlModifier) ? SelectionStyle.Toggle
                                                                 : ((modifiers & Qt.ShiftModifier) ? SelectionStyle.Union
                                                                                                   : SelectionStyle.Mono)
        }
        root.dragGesture(position)
    }

    function dragGesture(position: point) {
        const left = Math.max(0, Math.min(root.gestureStart.x, position.x))
        const right = Math.min(content.width, Math.max(root.gestureStart.x, position.x))
        if (root.gesture === TrackLanes.Gesture.Marquee) {
            marquee.x = left
            marquee.y = Math.min(root.gestureStart.y, position.y)
            marquee.width = right - left
            marquee.height = Math.abs(position.y - root.gestureStart.y)
            marquee.visible = true
            Timeline.setMarquee(Timeline.trackAt(marquee.y), Timeline.trackAt(marquee.y + marquee.height),
                                Timeline.timeAt(marquee.x, root.pixelsPerSecond),
                                Timeline.timeAt(marquee.x + marquee.width, root.pixelsPerSecond), root.marqueeStyle)
        } else if (root.gesture === TrackLanes.Gesture.Region) {
            const top = Timeline.rowTopAt(Math.min(root.gestureStart.y, position.y))
            const bottom = Timeline.rowBottomAt(Math.max(root.gestureStart.y, position.y))
            region.x = left
            region.width = right - left
            region.y = top
            region.height = Math.max(Timeline.rowHeight, bottom - top)
            region.visible = true
        }
    }

    function endGesture() {
        if (root.gesture === TrackLanes.Gesture.Marquee) {
            const first = Timeline.trackAt(marquee.y)
            const last = Timeline.trackAt(marquee.y + marquee.height)
            const start = Timeline.timeAt(marquee.x, root.pixelsPerSecond)
            const end = Timeline.timeAt(marquee.x + marquee.width, root.pixelsPerSecond)
            root.trackList.selectClips(first, last, start, end, root.marqueeStyle)
            root.marqueeStyle = SelectionStyle.Empty
            Timeline.clearMarquee()
            marquee.visible = false
        } else if (root.gesture === TrackLanes.Gesture.Region) {
            Project.selectionRegionOn = true
        }
        root.gesture = TrackLanes.Gesture.None
    }

    function clearRegion() {
        region.visible = false
        Project.selectionRegionOn = false
    }

    // The region's tracks and times, for the track list's region commands.
    function regionCommand(command) {
        command(Timeline.trackAt(region.y), Timeline.trackAt(region.y + region.height),
                Timeline.timeAt(region.x, root.pixelsPerSecond),
                Timeline.timeAt(region.x + region.width, root.pixelsPerSecond))
        root.clearRegion()
    }

    Item {
        id: content
        width: root.contentWidth
        height: Math.max(root.height, root.contentHeight)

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
            model: root.trackList

            Track {
                id: lane
                y: lane.index * Timeline.rowHeight
                width: content.width
                inView: lane.y + Timeline.rowHeight > root.contentY && lane.y < root.contentY + root.height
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

        // An audio file dragged in from the desktop goes where the drag entered
        // the lanes: that time, on the row under it.
        DropZone {
            id: audioDrop
            objectName: "audioDrop"

            property point entry

            anchors.fill: parent
            fileExtensions: ["wav", "w64", "mp3"]
            // Several files each go onto a new track of their own, from where they entered.
            several: true
            onEntered: drag => entry = Qt.point(drag.x, Timeline.rowTopAt(drag.y))
            onFilesDropped: fileUrls => {
                const start = Timeline.timeAt(entry.x, root.pixelsPerSecond)
                if (fileUrls.length === 1)
                    Project.importAudioFile(fileUrls[0], Timeline.trackAt(entry.y), start)
                else
                    Project.importAudioFiles(fileUrls, start)
            }
        }

        Rectangle {
            objectName: "dropLine"
            visible: audioDrop.containsDrag
            x: audioDrop.entry.x
            y: audioDrop.entry.y
            width: 1
            height: Timeline.rowHeight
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

    MainMenuPopup {
        id: regionMenu

        MainMenuItem {
            text: "Copy Region"
            onTriggered: root.regionCommand((a, b, c, d) => root.trackList.copyClipsInRegion(a, b, c, d))
        }
        MainMenuItem {
            text: "Cut Region"
            onTriggered: root.regionCommand((a, b, c, d) => root.trackList.cutClipsInRegion(a, b, c, d))
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Delete Region"
            enabled: !Project.transport.isRecording
            onTriggered: root.regionCommand((a, b, c, d) => root.trackList.deleteClipsInRegion(a, b, c, d))
        }
    }
}
