// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "KestoButton"
    width: 200
    height: 100
    visible: true
    when: windowShown

    Component {
        id: buttonComponent

        KestoButton {
            x: 20
            y: 20
            width: 60
            height: 30
        }
    }

    SignalSpy {
        id: downSpy
        signalName: "mouseDown"
    }

    SignalSpy {
        id: upSpy
        signalName: "mouseUp"
    }

    function createButton(properties) {
        const button = createTemporaryObject(buttonComponent, testCase, properties)
        downSpy.clear()
        upSpy.clear()
        downSpy.target = button
        upSpy.target = button
        return button
    }

    function lightened(base, amount) {
        return Qt.hsla(base.hslHue, base.hslSaturation, base.hslLightness + amount, base.a)
    }

    // One 8-bit step of slack for the rounding of HSL colours into pixels.
    function compareColor(actual, expected, message) {
        verify(Math.abs(actual.r - expected.r) <= 1 / 255 + 1e-6
               && Math.abs(actual.g - expected.g) <= 1 / 255 + 1e-6
               && Math.abs(actual.b - expected.b) <= 1 / 255 + 1e-6,
               message + ": " + actual + " instead of " + expected)
    }

    function test_press_reports_down_and_click_reports_up() {
        const button = createButton({})
        mousePress(button, 10, 10)
        compare(downSpy.count, 1)
        compare(upSpy.count, 0)
        mouseRelease(button, 10, 10)
        compare(upSpy.count, 1)
    }

    // Tab reaches it and shows where the focus is; the keys press it; a disabled
    // one is skipped.
    function test_the_keyboard_reaches_and_presses_it() {
        const button = createButton({})
        verify(button.activeFocusOnTab)
        verify(!findChild(button, "focusRing").visible)
        button.forceActiveFocus()
        verify(findChild(button, "focusRing").visible)
        for (const key of [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter])
            keyClick(key)
        compare(downSpy.count, 3)
        compare(upSpy.count, 3)
        verify(!createButton({ disabled: true }).activeFocusOnTab)
    }

    function test_release_outside_is_no_click() {
        const button = createButton({})
        mousePress(button, 10, 10)
        mouseMove(testCase, 150, 90, -1, Qt.LeftButton)
        mouseRelease(testCase, 150, 90)
        compare(downSpy.count, 1)
        compare(upSpy.count, 0)
    }

    function test_disabled_button_reports_nothing_and_does_not_sink() {
        const button = createButton({ disabled: true })
        const face = findChild(button, "face")
        mousePress(button, 10, 10)
        compare(face.y, 0)
        mouseRelease(button, 10, 10)
        compare(downSpy.count, 0)
        compare(upSpy.count, 0)
    }

    function test_face_lightens_on_hover_and_press_and_sinks_while_pressed() {
        const button = createButton({ backgroundColor: "#33303f" })
        const face = findChild(button, "face")
        mouseMove(testCase, 190, 90)
        compareColor(grabImage(button).pixel(30, 12), Qt.color("#33303f"), "at rest")
        mouseMove(button, 30, 12)
        compareColor(grabImage(button).pixel(30, 12), lightened(Qt.color("#33303f"), 0.03), "hovered")
        mousePress(button, 30, 12)
        compare(face.y, 2)
        compareColor(grabImage(button).pixel(30, 14), lightened(Qt.color("#33303f"), 0.06), "pressed")
        mouseRelease(button, 30, 12)
        compare(face.y, 0)
    }

    function test_active_button_shows_its_active_colour() {
        const button = createButton({ active: true, activeColor: "#ff6e6e" })
        mouseMove(testCase, 190, 90)
        compareColor(grabImage(button).pixel(30, 12), Qt.color("#ff6e6e"), "active")
        button.active = false
        compareColor(grabImage(button).pixel(30, 12), Qt.color("#33303f"), "inactive")
    }
}
