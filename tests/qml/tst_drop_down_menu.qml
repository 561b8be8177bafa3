// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "DropDownMenu"
    width: 300
    height: 200
    visible: true
    when: windowShown

    DropDownMenu {
        id: menu
        width: 280
        labelText: "Channels"
        model: ["Mono", "Stereo"]
        modelValues: [1, 2]
    }

    SignalSpy {
        id: activatedSpy
        target: menu
        signalName: "activated"
    }

    function choose(index) {
        const comboBox = findChild(menu, "comboBox")
        mouseClick(comboBox)
        tryVerify(() => comboBox.popup.opened)
        const list = comboBox.popup.contentItem
        tryVerify(() => list.itemAtIndex(index) !== null)
        mouseClick(list.itemAtIndex(index))
        tryVerify(() => !comboBox.popup.visible)
        return comboBox
    }

    function test_choice_is_reported_and_left_to_the_owner() {
        const comboBox = choose(1)
        compare(activatedSpy.count, 1)
        compare(activatedSpy.signalArguments[0][0], 1)
        compare(menu.currentIndex, 0)
        compare(comboBox.currentIndex, 0)
        compare(menu.currentValue(), 1)

        // An owner that keeps the choice.
        menu.currentIndex = 1
        compare(comboBox.currentIndex, 1)
        compare(menu.currentValue(), 2)
    }

    function test_values_default_to_the_model() {
        const plain = createTemporaryObject(Qt.createComponent("qrc:/Controls/DropDownMenu.qml"),
                                            testCase, { model: [44100, 48000], currentIndex: 1 })
        compare(plain.currentValue(), 48000)
    }
}
