// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "DragableMouseArea"
    width: 300
    height: 100
    visible: true
    when: windowShown

    // What lies below the drag area: it gets the presses passed on.
    MouseArea {
        id: below
        anchors.fill: parent
    }

    DragableMouseArea {
        id: area
        x: 50
        y: 20
        width: 100
        height: 40
    }

    SignalSpy {
        id: offsetSpy
        target: area
        signalName: "offsetChanged"
    }

    SignalSpy {
        id: belowSpy
        target: below
        signalName: "pressed"
    }

    function init() {
        offsetSpy.clear()
        belowSpy.clear()
    }

    function test_small_moves_report_nothing_then_offsets_and_a_final_release() {
        mousePress(area, 20, 10)
        mouseMove(area, 22, 10, -1, Qt.LeftButton)
        mouseMove(area, 20, 12, -1, Qt.LeftButton)
        mouseMove(area, 22, 12, -1, Qt.LeftButton)   // 2.8 pixels away: still a click
        compare(offsetSpy.count, 0)

        mouseMove(area, 23, 10, -1, Qt.LeftButton)
        compare(offsetSpy.count, 1)
        compare(offsetSpy.signalArguments[0][0], 3)
        compare(offsetSpy.signalArguments[0][1], Qt.point(23, 10))
        compare(offsetSpy.signalArguments[0][2], false)

        // Back near the press point: the drag goes on, with negative offsets too.
        mouseMove(area, 19, 30, -1, Qt.LeftButton)
        compare(offsetSpy.count, 2)
        compare(offsetSpy.signalArguments[1][0], -1)

        mouseRelease(area, 60, 30)
        compare(offsetSpy.count, 3)
        compare(offsetSpy.signalArguments[2][0], 40)
        compare(offsetSpy.signalArguments[2][1], Qt.point(60, 30))
        compare(offsetSpy.signalArguments[2][2], true)
    }

    function test_release_without_a_drag_reports_nothing() {
        mousePress(area, 20, 10)
        mouseMove(area, 21, 11, -1, Qt.LeftButton)
        mouseRelease(area, 21, 11)
        compare(offsetSpy.count, 0)
    }

    function test_vertical_movement_starts_the_drag() {
        mousePress(area, 20, 10)
        mouseMove(area, 20, 14, -1, Qt.LeftButton)
        compare(offsetSpy.count, 1)
        compare(offsetSpy.signalArguments[0][0], 0)
        mouseRelease(area, 20, 14)
    }

    function test_modifier_press_goes_to_the_item_below_data() {
        return [
            { tag: "Shift", modifiers: Qt.ShiftModifier },
            { tag: "Control", modifiers: Qt.ControlModifier },
            { tag: "Alt", modifiers: Qt.AltModifier },
        ]
    }

    function test_modifier_press_goes_to_the_item_below(data) {
        mousePress(area, 20, 10, Qt.LeftButton, data.modifiers)
        compare(belowSpy.count, 1)
        mouseMove(area, 40, 10, -1, Qt.LeftButton, data.modifiers)
        mouseRelease(area, 40, 10, Qt.LeftButton, data.modifiers)
        compare(offsetSpy.count, 0)
    }
}
