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

    function test_ctrl_w_hides_it() {
        const window = showWindow()
        keyClick(Qt.Key_W, Qt.ControlModifier)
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
