// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels

// The preferences window on the harness's audio device: the JACK server's, or
// none at all.
TestCase {
    id: testCase

    name: "PreferencesWindow"
    when: windowShown

    MainWindowViewModel {
        id: windowModel
        project: Project
    }

    // Reads the same device the window's own view model reads.
    PreferencesViewModel {
        id: preferences
        audioEngine: AudioEngine
    }

    function openWindow() {
        const component = Qt.createComponent("qrc:/PreferencesWindow.qml")
        verify(component.status === Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase, {windowModel: windowModel})
        window.show()
        tryVerify(() => window.visible && window.contentItem.width > 0)
        return window
    }

    function test_the_inputs_of_the_open_device_are_listed() {
        const window = openWindow()
        preferences.fetchAudioDevices()
        const names = preferences.inputChannelNames
        const list = findChild(window.contentItem, "inputList")
        const none = findChild(window.contentItem, "noInputs")
        verify(list !== null && none !== null)
        compare(none.visible, names.length === 0)
        compare(list.visible, names.length > 0)
        compare(list.count, names.length)
        for (let index = 0; index < names.length; ++index) {
            list.positionViewAtIndex(index, GridView.Contain)
            tryVerify(() => list.itemAtIndex(index) !== null)
            compare(list.itemAtIndex(index).text, names[index])
        }
    }

    // However many inputs, every group is inside the window; past four they
    // scroll within the list.
    function test_every_group_fits_whatever_the_number_of_inputs() {
        const window = openWindow()
        const inputs = findChild(window.contentItem, "inputChannelList")
        const list = findChild(inputs, "inputList")
        const scan = findChild(window.contentItem, "scanButton")
        for (const count of [0, 1, 4, 16]) {
            const names = []
            for (let number = 1; number <= count; ++number)
                names.push(`Input ${number} (system:capture_${number})`)
            inputs.names = names
            compare(list.count, count)
            // The positioners lay out at the next frame.
            const bottom = () => scan.mapToItem(window.contentItem, 0, scan.height).y
            tryVerify(() => bottom() <= window.height - 24, 5000,
                      `${count} inputs: the last row ends at ${bottom()} of ${window.height}`)
            if (count > 0) {
                verify(list.height <= 2 * 18, `${count} inputs: the list is ${list.height} high`)
                list.positionViewAtEnd()
                tryVerify(() => list.itemAtIndex(count - 1) !== null)
                compare(list.itemAtIndex(count - 1).text, names[count - 1])
            }
        }
    }
}
