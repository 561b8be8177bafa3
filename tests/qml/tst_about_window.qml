// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest

// Every text of the About window stays inside its margins, whatever its length.
TestCase {
    id: testCase

    name: "AboutWindow"
    when: windowShown

    function texts(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child instanceof Text && child.visible && child.text !== "")
                found.push(child)
            texts(child, found)
        }
        return found
    }

    function test_texts_keep_a_margin_from_the_edges() {
        const component = Qt.createComponent("qrc:/AboutWindow.qml")
        verify(component.status === Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.show()
        tryVerify(() => window.visible && window.contentItem.width > 0)
        const margin = 16
        const all = texts(window.contentItem, [])
        verify(all.length >= 4)
        const version = findChild(window.contentItem, "versionText")
        verify(/^Version \d+\.\d+\.\d+ \(.+\)$/.test(version.text), version.text)
        for (const text of all) {
            const at = text.mapToItem(window.contentItem, 0, 0)
            const free = text.width - text.contentWidth
            const left = at.x + (text.horizontalAlignment === Text.AlignHCenter ? free / 2
                                 : text.horizontalAlignment === Text.AlignRight ? free : 0)
            verify(left >= margin, `"${text.text}" starts at ${left}`)
            verify(left + text.contentWidth <= window.width - margin,
                   `"${text.text}" ends at ${left + text.contentWidth}`)
            verify(at.y + text.contentHeight <= window.height - 8,
                   `"${text.text}" ends at ${at.y + text.contentHeight} of ${window.height}`)
        }
    }
}
