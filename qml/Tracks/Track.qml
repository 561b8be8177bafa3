// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import ".."

// One track's lane: its clips, its menu, and the cover that keeps hands off
// while a take is recorded.
Item {
    id: root

    required property TrackViewModel track
    required property int index
    required property TrackListViewModel trackList
    required property real pixelsPerSecond
    required property real visibleStart
    required property real visibleEnd
    // Whether any of the lane is in the view.
    required property bool inView

    // The zoom and time range the lane's clips are laid out for: the area's while
    // any of the lane is in view. A lane scrolled out of sight keeps the last ones
    // and catches up when it comes back, so zooming and scrolling sideways lay out
    // and paint only the clips someone can see.
    property real lanePixelsPerSecond: root.pixelsPerSecond
    property real laneVisibleStart: root.visibleStart
    property real laneVisibleEnd: root.visibleEnd

    function catchUp() {
        if (!root.inView)
            return
        root.lanePixelsPerSecond = root.pixelsPerSecond
        root.laneVisibleStart = root.visibleStart
        root.laneVisibleEnd = root.visibleEnd
    }

    onPixelsPerSecondChanged: root.catchUp()
    onVisibleStartChanged: root.catchUp()
    onVisibleEndChanged: root.catchUp()
    onInViewChanged: root.catchUp()
    // Ends the initial bindings: from here on the lane follows only while in view.
    Component.onCompleted: {
        root.lanePixelsPerSecond = root.lanePixelsPerSecond
        root.laneVisibleStart = root.laneVisibleStart
        root.laneVisibleEnd = root.laneVisibleEnd
    }

    // A press on the lane's empty space, its drag and release, in the lane's
    // coordinates: the area's marquee or time region.
    signal emptySpacePressed(point position, int modifiers)
    signal emptySpaceDragged(point position)
    signal emptySpaceReleased()
    // A missing clip's menu asks where its audio file went.
    signal locateRequested(string source)

    height: Timeline.rowHeight

    ClipListViewModel {
        id: clips
        project: Project
        trackId: root.track.trackId
    }

    // The lane's clips are rebuilt around takes and imports.
    Connections {
        target: Project.transport
        function onRecordingWillStart() {
            clips.beginClipsReset()
        }
        function onRecordingDidStart() {
            clips.endClipsReset()
        }
        function onRecordingWillStop() {
            if (root.track.isArmedForRecording)
                clips.beginClipsReset()
        }
        function onRecordingDidStop() {
            if (root.track.isArmedForRecording)
                clips.endClipsReset()
        }
    }

    Connections {
        target: Project
        function onImportWillStart(trackIndex) {
            if (trackIndex === root.index)
                clips.beginClipsReset()
        }
        function onImportHasStarted(trackIndex) {
            if (trackIndex === root.index)
                clips.endClipsReset()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.track.isSelected ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            root.trackList.selectTrack(root.track.trackId)
            if (mouse.button === Qt.LeftButton)
                root.emptySpacePressed(Qt.point(mouse.x, mouse.y), mouse.modifiers)
            else
                mouse.accepted = true
        }
        onPositionChanged: mouse => {
            if (pressedButtons & Qt.LeftButton)
                root.emptySpaceDragged(Qt.point(mouse.x, mouse.y))
        }
        onReleased: mouse => {
            if (mouse.button === Qt.LeftButton)
                root.emptySpaceReleased()
        }
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) {
                laneMenu.clickedTime = mouse.x / root.pixelsPerSecond
                laneMenu.popup()
            }
        }
    }

    // Only the clips in or near the view get items.
    VisibleClipFilter {
        id: visibleClips
        sourceModel: clips
        visibleStart: root.laneVisibleStart
        visibleEnd: root.laneVisibleEnd
    }

    Repeater {
        model: visibleClips

        Clip {
            id: clipItem
            // The list's role "clip" is the clip's view model.
            required property var model
            clipModel: model.clip
            clipList: clips
            trackList: root.trackList
            trackIndex: root.index
            pixelsPerSecond: root.lanePixelsPerSecond
            visibleStart: visibleClips.drawnStart
            visibleEnd: visibleClips.drawnEnd
            onMenuRequested: {
                clipMenu.clipModel = clipItem.clipModel
                clipMenu.popup()
            }
        }
    }

    ClipMenu {
        id: clipMenu
        objectName: "clipMenu"
        clipList: clips
        trackList: root.trackList
        trackIndex: root.index
        onLocateRequested: source => root.locateRequested(source)
        onGainRequested: clip => clipGainDialog.openFor(clip)
    }

    ClipGainDialog {
        id: clipGainDialog
        objectName: "clipGainDialog"
        clipList: clips
    }

    MainMenuPopup {
        id: laneMenu

        property real clickedTime: 0

        enabled: !Project.transport.isRecording

        MainMenuItem {
            text: "Remove Gap"
            onTriggered: clips.removeGap(laneMenu.clickedTime)
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Paste Clips at Playhead"
            enabled: Project.canPaste && !Project.transport.isRecording
            onTriggered: Project.pasteSelectedClips()
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Select Clips on Track"
            onTriggered: root.trackList.selectClips(root.index, root.index, 0, -1, SelectionStyle.Mono)
        }
        MainMenuItem {
            text: "Select Clips From Playhead"
            onTriggered: root.trackList.selectClips(root.index, root.index, Project.transport.playheadPositionInSeconds, -1,
                                                    SelectionStyle.Mono)
        }
    }

    // While recording nothing on the lane takes the mouse.
    MouseArea {
        objectName: "laneCover"
        anchors.fill: parent
        visible: Project.transport.isRecording
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        cursorShape: Qt.ForbiddenCursor
        onWheel: wheel => wheel.accepted = false
    }
}
