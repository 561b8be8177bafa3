// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "BorderedToolTip"
    width: 300
    height: 200
    visible: true
    when: windowShown

    KestoButton {
        id: button
        x: 20
        y: 20
        toolTipText: "Play"
        toolTipShortcutKey: "Space"
    }

    function test_text_with_and_without_shortcut_data() {
        return [
            { tag: "with shortcut", shortcut: "Space", shown: "Play  [Space]" },
            { tag: "without shortcut", shortcut: "", shown: "Play" },
        ]
    }

    function test_text_with_and_without_shortcut(data) {
        button.toolTipShortcutKey = data.shortcut
        const tip = findChild(button, "toolTip")
        compare(tip.contentItem.text, data.shown)
        button.toolTipShortcutKey = "Space"
    }

    function test_hover_shows_it_after_a_delay() {
        const tip = findChild(button, "toolTip")
        compare(tip.delay, 800)
        mouseMove(button, 10, 10)
        verify(!tip.opened)
        tryVerify(() => tip.opened, 3000)
        compare(tip.contentItem.text, "Play  [Space]")
        mouseMove(testCase, 290, 190)
        tryVerify(() => !tip.visible, 3000)
    }
}
