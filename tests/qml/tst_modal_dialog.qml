// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "ModalDialog"
    when: windowShown

    Component {
        id: dialogComponent

        ModalDialog {
            title: "Unsaved Changes"
            message: "There are unsaved changes in this project."
        }
    }

    function openDialog(texts) {
        const dialog = createTemporaryObject(dialogComponent, testCase, texts)
        dialog.show()
        // Laid out once the window has its size.
        tryVerify(() => dialog.visible && dialog.contentItem.width === dialog.width)
        return dialog
    }

    function button(dialog, name) {
        return findChild(dialog.contentItem, name)
    }

    function test_fixed_size() {
        const dialog = openDialog({ confirmText: "OK" })
        compare(dialog.width, 420)
        compare(dialog.height, 200)
        compare(dialog.minimumWidth, dialog.maximumWidth)
        compare(dialog.minimumHeight, dialog.maximumHeight)
    }

    function test_buttons_with_empty_text_are_hidden_data() {
        return [
            { tag: "alert", texts: { confirmText: "OK" }, shown: ["confirmButton"] },
            { tag: "update prompt", texts: { confirmText: "Upgrade", cancelText: "Ignore" },
              shown: ["cancelButton", "confirmButton"] },
            { tag: "unsaved changes",
              texts: { confirmText: "Save", cancelText: "Continue without Saving", abortText: "Cancel" },
              shown: ["abortButton", "cancelButton", "confirmButton"] },
        ]
    }

    function test_buttons_with_empty_text_are_hidden(data) {
        const dialog = openDialog(data.texts)
        for (const name of ["abortButton", "cancelButton", "confirmButton"])
            compare(button(dialog, name).visible, data.shown.includes(name), name)
    }

    function test_buttons_stay_in_their_places() {
        const dialog = openDialog({ confirmText: "Save", cancelText: "Continue without Saving",
                                    abortText: "Cancel" })
        const cancel = button(dialog, "cancelButton")
        const abort = button(dialog, "abortButton")
        const confirm = button(dialog, "confirmButton")
        verify(cancel.x < abort.x, "cancel at the left")
        verify(abort.x + abort.width <= confirm.x, "abort left of confirm")
        compare(confirm.mapToItem(dialog.contentItem, confirm.width, 0).x + 16, dialog.width)
    }

    function test_each_button_closes_then_reports_data() {
        return [
            { tag: "confirm", button: "confirmButton", signal: "confirmed" },
            { tag: "cancel", button: "cancelButton", signal: "cancelled" },
            { tag: "abort", button: "abortButton", signal: "aborted" },
        ]
    }

    function test_each_button_closes_then_reports(data) {
        const dialog = openDialog({ confirmText: "Save", cancelText: "Continue without Saving",
                                    abortText: "Cancel" })
        const reports = []
        const record = name => () => reports.push(name + (dialog.visible ? " while shown" : ""))
        dialog.confirmed.connect(record("confirmed"))
        dialog.cancelled.connect(record("cancelled"))
        dialog.aborted.connect(record("aborted"))
        mouseClick(button(dialog, data.button))
        compare(reports, [data.signal])
        verify(!dialog.visible)
    }
}
