// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels
import "qrc:/Tracks"

// The mini-map's marks follow the project's visible range and playhead, and a
// press or drag on it asks for the time under the pointer.
TestCase {
    id: testCase

    name: "MiniMap"
    width: 420
    height: 80
    visible: true
    when: windowShown

    // The map's drawing area inside its margins: 400 pixels for the whole project.
    readonly property real mapWidth: miniMap.width - 12
    readonly property real end: Project.endOfProjectInSeconds

    MiniMap {
        id: miniMap
        x: 4
        y: 10
        width: 412
    }

    SignalSpy {
        id: centreSpy
        target: miniMap
        signalName: "centreRequested"
    }

    function init() {
        Project.resetProject()
        // The project is at least as long as the view is wide.
        Project.projectViewportWidthInSeconds = 100
        verify(Project.endOfProjectInSeconds >= 100)
        centreSpy.clear()
    }

    function child(name) {
        const found = findChild(miniMap, name)
        verify(found !== null, name)
        return found
    }

    function test_press_asks_for_the_time_under_the_pointer_data() {
        return [
            { tag: "left edge", x: 6, fraction: 0 },
            { tag: "a quarter in", x: 6 + 100, fraction: 0.25 },
            { tag: "in the right margin", x: 406 + 3, fraction: 1 },
        ]
    }

    function test_press_asks_for_the_time_under_the_pointer(data) {
        compare(miniMap.height, 46)
        mousePress(miniMap, data.x, 20)
        compare(centreSpy.count, 1)
        fuzzyCompare(centreSpy.signalArguments[0][0], data.fraction * end, 1e-9)
        mouseRelease(miniMap, data.x, 20)
    }

    function test_drag_keeps_asking() {
        mousePress(miniMap, 6 + 40, 20)
        mouseMove(miniMap, 6 + 200, 20, -1, Qt.LeftButton)
        mouseRelease(miniMap, 6 + 200, 20)
        verify(centreSpy.count >= 2)
        fuzzyCompare(centreSpy.signalArguments[0][0], 0.1 * end, 1e-9)
        fuzzyCompare(centreSpy.signalArguments[centreSpy.count - 1][0], 0.5 * end, 1e-9)
    }

    function test_visible_range_and_playhead_marks_data() {
        return [
            { tag: "a quarter in view", start: 0.25, end: 0.5, width: 100 },
            { tag: "a sliver stays visible", start: 0.6, end: 0.6001, width: 3 },
        ]
    }

    function test_visible_range_and_playhead_marks(data) {
        Project.timelineVisibleStart = data.start * end
        Project.timelineVisibleEnd = data.end * end
        Project.transport.playheadPositionInSeconds = data.start * end
        const range = child("visibleRange")
        fuzzyCompare(range.x, data.start * mapWidth, 1e-9)
        fuzzyCompare(range.width, data.width, 1e-9)
        verify(Qt.colorEqual(range.color, Qt.rgba(1, 1, 1, 0.16)))
        const playhead = child("playheadLine")
        compare(playhead.width, 3)
        compare(playhead.x, Math.round(data.start * mapWidth) - 1)
    }
}
