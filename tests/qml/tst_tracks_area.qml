// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels
import MorvaneTest
import "qrc:/Tracks"

// The tracks area against the real project, driven with the mouse. The area is
// beside the test case, which is never visible itself.
Item {
    width: 1200
    height: 800

    TracksArea {
        id: area
        anchors.fill: parent
    }

    Item {
        id: dropPoint
        width: 1
        height: 1
    }

TestCase {
    id: testCase

    name: "TracksArea"
    when: windowShown

    MainWindowViewModel {
        id: windowModel
        project: Project
    }

    function init() {
        // A modal dialog left open by a failed test would swallow the next one's clicks.
        findChild(area, "shortenPausesDialog").close()
        Project.resetProject()
        Project.pixelsPerSecond = 100
        area.scrollTo(0)
        Project.transport.playheadFollowModeOn = false
    }

    function lanes() {
        return findChild(area, "lanes")
    }

    // The clip item of the only clip with that id, found among the lanes' items.
    function clipItem(clipId) {
        return findChild(area, "clip-" + clipId)
    }

    // A point in the area for `seconds` on row `row` (0-based), `dy` into the row.
    function at(seconds, row, dy) {
        return {
            x: area.headerWidth + seconds * Project.pixelsPerSecond - lanes().contentX,
            y: area.headerBarHeight + row * area.rowHeight + dy - lanes().contentY
        }
    }

    // Drags from a point of `item` by (dx, dy) in steps, with the events sent to
    // the area: the dragged item itself moves under the pointer.
    function dragFrom(item, x, y, dx, dy) {
        const modifiers = Qt.NoModifier
        const start = item.mapToItem(area, x, y)
        mousePress(area, start.x, start.y, Qt.LeftButton, modifiers)
        for (let step = 1; step <= 10; ++step)
            mouseMove(area, start.x + dx * step / 10, start.y + dy * step / 10, -1, Qt.LeftButton, modifiers)
        mouseRelease(area, start.x + dx, start.y + dy, Qt.LeftButton, modifiers)
    }

    function addTracks(count) {
        while (area.trackList.numberOfTracks < count)
            area.trackList.addTrack(area.trackList.numberOfTracks)
    }

    function test_zoom_stops_at_its_limits() {
        for (let i = 0; i < 100; ++i)
            area.changeZoomLevel(0.5, -1)
        compare(Project.pixelsPerSecond, 24000)
        for (let i = 0; i < 200; ++i)
            area.changeZoomLevel(-0.5, -1)
        compare(Project.pixelsPerSecond, 0.25)
        area.resetZoomLevel()
        compare(Project.pixelsPerSecond, 24)
    }

    function test_control_wheel_zooms_around_the_pointer() {
        Project.endOfProjectInSeconds = 600
        area.scrollTo(1000)
        const pointerX = area.headerWidth + 300
        const timeUnderPointer = (lanes().contentX + 300) / Project.pixelsPerSecond
        // Turned towards the user zooms in, away zooms out.
        mouseWheel(area, pointerX, 300, 0, -120, Qt.NoButton, Qt.ControlModifier)
        verify(Project.pixelsPerSecond > 100)
        fuzzyCompare((lanes().contentX + 300) / Project.pixelsPerSecond, timeUnderPointer, 0.02)
        const zoomedIn = Project.pixelsPerSecond
        mouseWheel(area, pointerX, 300, 0, 120, Qt.NoButton, Qt.ControlModifier)
        verify(Project.pixelsPerSecond < zoomedIn)
        fuzzyCompare((lanes().contentX + 300) / Project.pixelsPerSecond, timeUnderPointer, 0.02)
    }

    function test_trimming_stops_at_the_source() {
        // Zoomed out far enough for the whole clip and its trims to stay in view.
        Project.pixelsPerSecond = 50
        Fixture.addClip(0, "/missing/take.wav", 10, 2, 6, 5)
        const clip = clipItem(findClipId())
        verify(clip !== null)
        // The left edge dragged far left stops where the source begins (2 s earlier).
        dragFrom(findChild(clip, "leftEdge"), 1, 10, -800, 0)
        let model = clip.clipModel
        fuzzyCompare(model.sourceRegionStart, 0, 1e-6)
        fuzzyCompare(model.trackRegionStart, 3, 1e-6)
        // The right edge dragged far right stops at the source's end.
        dragFrom(findChild(clipItem(findClipId()), "rightEdge"), 1, 10, 2000, 0)
        fuzzyCompare(clipItem(findClipId()).clipModel.sourceRegionEnd, 10, 1e-6)
        // The left edge dragged past the right one stops 0.0005 s before the end.
        dragFrom(findChild(clipItem(findClipId()), "leftEdge"), 1, 10, 5000, 0)
        model = clipItem(findClipId()).clipModel
        fuzzyCompare(model.sourceRegionEnd - model.sourceRegionStart, 0.0005, 1e-6)
    }

    // An edge trims along the clip's whole height, not only in its title band.
    function test_an_edge_trims_from_below_the_title_too() {
        Fixture.addClip(0, "/missing/take.wav", 10, 2, 6, 5)
        const clip = clipItem(findClipId())
        const edge = findChild(clip, "leftEdge")
        compare(edge.height, clip.height)
        dragFrom(edge, 2, clip.height - 20, 100, 0)
        fuzzyCompare(clipItem(findClipId()).clipModel.trackRegionStart, 6, 0.02)
        // And a short clip keeps its name within itself.
        const title = findChild(clipItem(findClipId()), "clipTitle")
        Project.pixelsPerSecond = 2
        waitForRendering(area)
        verify(title.clip || title.width <= 0)
        verify(title.width <= findChild(clipItem(findClipId()), "clipHeader").width)
    }

    // A clip whose file cannot be read is drawn as missing, and named so.
    function test_a_clip_of_a_missing_file_is_drawn_missing() {
        Fixture.addClip(0, "/missing/gone.wav", 10, 0, 4, 1)
        const clip = clipItem(findClipId())
        verify(!clip.missing)
        // The engine's word that the file cannot be read comes with a tick.
        Project.importAudioFile("file:///missing/gone.wav", 0, 20)
        tryVerify(() => clipItem(findClipId()).missing, 5000)
        const item = clipItem(findClipId())
        verify(findChild(item, "missingHatch").visible)
        compare(findChild(item, "clipTitle").text, "Missing: gone.wav")

        // Its menu asks where the file went.
        const point = at(2, 0, 80)
        mouseClick(area, point.x, point.y, Qt.RightButton)
        const menu = findChild(item.parent, "clipMenu")  // the lane's
        tryVerify(() => menu.opened)
        const locate = findChild(menu.contentItem, "locateMenuItem")
        verify(locate.enabled)
        mouseClick(locate)
        tryVerify(() => !menu.visible)
        compare(locateSpy.count, 1)
        compare(locateSpy.signalArguments[0][0], "/missing/gone.wav")
    }

    SignalSpy {
        id: locateSpy
        target: area
        signalName: "locateRequested"
    }

    // The one clip's id on the first track.
    function findClipId() {
        for (let id = 0; id < 1000; ++id) {
            if (findChild(area, "clip-" + id) !== null)
                return id
        }
        return -1
    }

    function test_moving_two_clips_is_one_undo_step() {
        addTracks(2)
        Fixture.addClip(0, "/missing/a.wav", 10, 0, 2, 1)
        Fixture.addClip(0, "/missing/b.wav", 10, 0, 2, 4)
        area.selectAllClips()
        // New lanes take their places in the next frame.
        waitForRendering(area)
        const first = findClipId()
        const header = findChild(clipItem(first), "clipHeader")
        // One track down (past the clip's bottom) and 2 s later.
        dragFrom(header, 20, 10, 200, 160)
        compare(Fixture.clipStarts(0).length, 0)
        const starts = Fixture.clipStarts(1).sort((a, b) => a - b)
        compare(starts.length, 2)
        fuzzyCompare(starts[0], 3, 0.05)
        fuzzyCompare(starts[1], 6, 0.05)
        // One step back puts both where they were.
        Project.undo()
        compare(Fixture.clipStarts(0).sort((a, b) => a - b), [1, 4])
        compare(Fixture.clipStarts(1).length, 0)
    }

    // Lanes out of sight keep their layout; scrolled back, they show the zoom and
    // the time range of the moment.
    function test_a_lane_out_of_sight_catches_up_when_scrolled_back() {
        addTracks(8)
        Project.endOfProjectInSeconds = 600
        Fixture.addClip(7, "/missing/far.wav", 10, 0, 2, 30)
        waitForRendering(area)
        area.changeZoomLevel(0.5, 30)
        area.scrollTo(30 * Project.pixelsPerSecond - 100)
        waitForRendering(area)
        area.scrollVerticallyTo(8 * area.rowHeight)
        waitForRendering(area)
        const clip = clipItem(findClipId())
        verify(clip !== null)
        fuzzyCompare(clip.width, 2 * Project.pixelsPerSecond, 1)
        const corner = clip.mapToItem(area, 0, 0)
        fuzzyCompare(corner.x, area.headerWidth + 100, 1)
        verify(corner.y > area.headerBarHeight && corner.y < area.headerBarHeight + lanes().height)
    }

    function test_fade_handle_commits_its_duration() {
        Fixture.addClip(0, "/missing/take.wav", 10, 0, 4, 0)
        const clip = clipItem(findClipId())
        mouseMove(clip, clip.width / 2, 60)
        const handle = findChild(clip, "fadeInHandle")
        tryVerify(() => handle.visible)
        dragFrom(handle, 4, 4, 100, 0)
        fuzzyCompare(clipItem(findClipId()).clipModel.fadeInDuration, 1.0, 0.05)
    }

    // Up is louder: 0.5 dB a pixel, 0.1 with Shift; the value shows while dragging
    // and the model changes once, on release.
    function test_gain_handle_data() {
        return [
            { tag: "coarse", modifiers: Qt.NoModifier, dy: -20, expected: 10 },
            { tag: "fine", modifiers: Qt.ShiftModifier, dy: 15, expected: -1.5 }
        ]
    }
    function test_gain_handle(data) {
        Fixture.addClip(0, "/missing/take.wav", 10, 0, 4, 0)
        const clip = clipItem(findClipId())
        mouseMove(clip, clip.width / 2, 60)
        const handle = findChild(clip, "gainDragArea")
        tryVerify(() => handle.visible)
        const start = handle.mapToItem(area, handle.width / 2, handle.height / 2)
        mousePress(area, start.x, start.y, Qt.LeftButton, data.modifiers)
        for (let step = 1; step <= 10; ++step)
            mouseMove(area, start.x, start.y + data.dy * step / 10, -1, Qt.LeftButton, data.modifiers)
        compare(findChild(clip, "gainLabel").visible, true)
        compare(clip.clipModel.gainDb, 0)
        mouseRelease(area, start.x, start.y + data.dy, Qt.LeftButton, data.modifiers)
        fuzzyCompare(clipItem(findClipId()).clipModel.gainDb, data.expected, 1e-9)
        Project.undo()
        compare(clipItem(findClipId()).clipModel.gainDb, 0)
    }

    // Clip Gain… from the clip's menu: Escape leaves the gain as it was, Return
    // sets what was typed.
    function test_clip_gain_dialog_keys() {
        Fixture.addClip(0, "/missing/take.wav", 10, 0, 4, 0)
        const clip = clipItem(findClipId())
        mouseClick(clip, clip.width / 2, 40, Qt.RightButton)
        // The menu and the dialog belong to the clip's track.
        let track = clip
        while (track && !findChild(track, "clipMenu"))
            track = track.parent
        const menu = findChild(track, "clipMenu")
        tryVerify(() => menu.opened)
        let gainItem = null
        for (let i = 0; i < menu.count; ++i) {
            if (menu.itemAt(i).objectName === "clipGainMenuItem")
                gainItem = menu.itemAt(i)
        }
        tryVerify(() => gainItem.height > 0 && menu.height > gainItem.height)
        waitForRendering(area)
        mouseClick(gainItem)
        const dialog = findChild(track, "clipGainDialog")
        tryVerify(() => dialog.opened)
        tryVerify(() => !menu.visible)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.opened)
        compare(clipItem(findClipId()).clipModel.gainDb, 0)
        dialog.openFor(clipItem(findClipId()).clipModel)
        tryVerify(() => dialog.opened)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_Return)
        tryVerify(() => !dialog.opened)
        compare(clipItem(findClipId()).clipModel.gainDb, 3)
    }

    function test_marquee_with_control_previews_selected_clips_unselected() {
        Fixture.addClip(0, "/missing/take.wav", 10, 0, 2, 1)
        area.selectAllClips()
        const clip = clipItem(findClipId())
        verify(clip.clipModel.isSelected)
        verify(clip.highlighted)
        const from = at(0.2, 0, 60)
        const to = at(5, 0, 100)
        mousePress(area, from.x, from.y, Qt.LeftButton, Qt.ControlModifier)
        mouseMove(area, (from.x + to.x) / 2, to.y, -1, Qt.LeftButton, Qt.ControlModifier)
        mouseMove(area, to.x, to.y, -1, Qt.LeftButton, Qt.ControlModifier)
        verify(!clip.highlighted)
        mouseRelease(area, to.x, to.y, Qt.LeftButton, Qt.ControlModifier)
        verify(!clipItem(findClipId()).clipModel.isSelected)
    }

    function test_follow_mode_jumps_past_the_middle() {
        Project.endOfProjectInSeconds = 600
        Project.transport.playheadFollowModeOn = true
        const start = Project.timelineVisibleStart
        const middle = (Project.timelineVisibleStart + Project.timelineVisibleEnd) / 2
        // Before the middle nothing moves; past it by more than 0.1 s the view jumps.
        Project.transport.playheadPositionInSeconds = middle - 0.05
        compare(Project.timelineVisibleStart, start)
        Project.transport.playheadPositionInSeconds = middle + 0.2
        fuzzyCompare(Project.timelineVisibleStart, start + 0.035, 0.011)
    }

    DragEvents {
        id: drags
    }

    function test_a_dropped_file_goes_to_the_row_and_time_where_it_entered() {
        addTracks(3)
        const file = Fixture.writeWav("take.WAV", 1)
        const point = at(3, 2, 75)
        dropPoint.x = point.x
        dropPoint.y = point.y
        verify(drags.enter(dropPoint, [file]))
        verify(drags.drop(dropPoint, [file]))
        tryVerify(() => Fixture.clipStarts(2).length === 1, 10000)
        fuzzyCompare(Fixture.clipStarts(2)[0], 3, 0.02)
        compare(Fixture.clipStarts(0).length + Fixture.clipStarts(1).length, 0)
    }

    // Two files dropped together: each on a new track of its own, from where they
    // entered, in one undo step.
    function test_two_dropped_files_go_onto_new_tracks() {
        const host = Fixture.writeWav("host.wav", 1)
        const guest = Fixture.writeWav("guest.wav", 2)
        const point = at(3, 0, 75)
        dropPoint.x = point.x
        dropPoint.y = point.y
        verify(drags.enter(dropPoint, [host, guest]))
        verify(drags.drop(dropPoint, [host, guest]))
        tryVerify(() => area.trackList.numberOfTracks === 3, 10000)
        fuzzyCompare(Fixture.clipStarts(1)[0], 3, 0.02)
        fuzzyCompare(Fixture.clipStarts(2)[0], 3, 0.02)
        compare(Fixture.clipStarts(0).length, 0)
        Project.undo()
        compare(area.trackList.numberOfTracks, 1)
    }

    function test_the_lane_cover_swallows_clicks_while_recording() {
        if (!Project.isAudioDeviceOpen)
            skip("no audio device")
        // Arming toggles: the first track may be armed already.
        if (!Fixture.isArmed(0))
            area.trackList.armTrackForRecording(Fixture.trackIdAt(0))
        Project.transport.playheadPositionInSeconds = 0
        Project.transport.startRecording()
        tryVerify(() => findChild(area, "laneCover").visible, 5000)
        const point = at(2, 0, 75)
        mouseClick(area, point.x, point.y)
        compare(Project.transport.playheadPositionInSeconds < 1, true)
        Project.transport.stopRecording()
    }

    function test_split_at_playhead_data() {
        return [
            { tag: "selected only", selectedOnly: true, first: [1, 3], second: [2] },
            { tag: "all", selectedOnly: false, first: [1, 3], second: [2, 3] },
        ]
    }

    // The playhead at 3 s inside a clip on each of two tracks; only the first
    // track's clip is selected.
    function test_split_at_playhead(data) {
        addTracks(2)
        Fixture.addClip(0, "/missing/a.wav", 10, 0, 4, 1)
        Fixture.addClip(1, "/missing/b.wav", 10, 0, 4, 2)
        waitForRendering(area)
        area.trackList.selectClips(0, 0, 0, -1, SelectionStyle.Mono)
        Project.transport.playheadPositionInSeconds = 3
        Project.splitClipsAtPlayhead(data.selectedOnly)
        compare(Fixture.clipStarts(0).sort((a, b) => a - b), data.first)
        compare(Fixture.clipStarts(1).sort((a, b) => a - b), data.second)
    }

    // Shorten Pauses: two clips 2 s apart make one pause. The dialog previews it,
    // a click at the minimum's left end (0.3 s, the target following) previews
    // again, and Shorten cuts it in one undo step.
    function test_shorten_pauses_dialog() {
        const file = Fixture.writeWav("voice.wav", 2)
        Project.importAudioFile(file, 0, 0)
        Project.importAudioFile(file, 0, 4)
        tryVerify(() => Fixture.clipStarts(0).length === 2, 10000)
        area.shortenPauses()
        const dialog = findChild(area, "shortenPausesDialog")
        tryVerify(() => dialog.opened)
        const preview = findChild(dialog.contentItem, "pausePreview")
        tryCompare(preview, "text", "1 pause, 1.5 s shorter", 10000)

        const minimum = findChild(dialog.contentItem, "pauseMinimum").slider
        mouseClick(minimum, 1, minimum.height / 2)
        compare(Project.pauses.minSeconds, 0.3)
        compare(Project.pauses.targetSeconds, 0.3)
        compare(preview.text, "1 pause, 1.7 s shorter")

        // Escape leaves the show as it was.
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.opened)
        compare(Fixture.clipStarts(0).sort((a, b) => a - b)[1], 4)
        area.shortenPauses()
        tryVerify(() => dialog.opened)
        tryCompare(preview, "text", "1 pause, 1.7 s shorter", 10000)

        const shorten = findChild(dialog.contentItem, "pauseShorten")
        mouseClick(shorten)
        tryVerify(() => !dialog.opened)
        const starts = Fixture.clipStarts(0).sort((a, b) => a - b)
        compare(starts.length, 2)
        fuzzyCompare(starts[1], 2.3, 1e-6)
        Project.undo()
        fuzzyCompare(Fixture.clipStarts(0).sort((a, b) => a - b)[1], 4, 1e-6)
    }
}
}
