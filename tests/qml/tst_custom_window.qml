// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "CustomWindow"
    when: windowShown

    Component {
        id: windowComponent

        CustomWindow {
            width: 200
            height: 100

            property int kept: 0
        }
    }

    function showWindow() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.show()
        window.requestActivate()
        tryVerify(() => window.active)
        return window
    }

    function test_ctrl_w_and_escape_hide_it_data() {
        return [
            { tag: "Ctrl+W", key: Qt.Key_W, modifiers: Qt.ControlModifier },
            { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier },
        ]
    }

    function test_ctrl_w_and_escape_hide_it(data) {
        const window = showWindow()
        // Offscreen, a window just activated lets its first key pass its shortcuts.
        keyClick(Qt.Key_Shift)
        keyClick(data.key, data.modifiers)
        tryVerify(() => !window.visible)
    }

    function test_closing_hides_it_and_keeps_its_state() {
        const window = showWindow()
        window.kept = 7
        window.close()
        verify(!window.visible)
        window.show()
        tryVerify(() => window.visible)
        compare(window.kept, 7)
    }
}
