// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels
import Marnic.Views
import MorvaneTest

// The main window as the application loads it, driven with real keys and
// clicks against the real project view model.
TestCase {
    id: testCase

    name: "MainWindow"
    when: windowShown

    property var window: null

    TrackListViewModel {
        id: tracks
        project: Project
    }

    // Its recordings folder is a folder the tests may write to.
    PreferencesViewModel {
        id: preferences
    }

    SignalSpy {
        id: playingSpy
        target: Project.transport
        signalName: "isPlayingChanged"
    }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/MainWindow.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        tryVerify(() => window.visible && window.contentItem.width > 0)
        // The secondary windows take their own visibility once the main window is
        // up: one shown before that would be hidden again.
        wait(500)
    }

    function cleanupTestCase() {
        window.closeConfirmed = true
        window.destroy()
    }

    function init() {
        // Every test starts with the main window alone, and the keys in it.
        for (const name of ["preferencesWindow", "exportWindow", "effectsWindow", "aboutWindow"])
            child(name).hide()
        ViewContext.closePopups(window)
        window.requestActivate()
        tryVerify(() => Fixture.focusWindow() === window)
        // Every test starts from an untouched untitled project.
        Project.resetProject()
        verify(!Project.hasUnsavedChanges())
    }

    function child(name) {
        const found = findChild(window, name)
        verify(found !== null, name)
        return found
    }

    // Offscreen, a window just activated lets its first key pass its shortcuts:
    // one that none has goes first.
    function settleKeys() {
        keyClick(Qt.Key_Shift)
    }

    function makeUnsavedChange() {
        tracks.addTrack(0)
        verify(Project.hasUnsavedChanges())
    }

    function test_title_follows_the_project_file() {
        tryCompare(window, "title", "Morvane", 2000)
        const folder = preferences.recordingDirectory
        const url = "file://" + folder + "My Show.final.morvane"
        Project.saveProjectTo(url, true)
        compare(window.title, "My Show.final")
        // Unsaved changes are marked.
        makeUnsavedChange()
        tryCompare(window, "title", "• My Show.final", 2000)
        Project.saveProjectTo(url, true)
        tryCompare(window, "title", "My Show.final", 2000)
        keyClick(Qt.Key_N, Qt.ControlModifier)
        tryCompare(window, "title", "Morvane", 2000)
    }

    function test_an_export_under_way_can_be_cancelled_data() {
        return [
            { tag: "with the footer's button", key: false },
            { tag: "with Escape", key: true },
        ]
    }

    function test_an_export_under_way_can_be_cancelled(data) {
        // As the engine reports an export under way.
        Project.exporter.progress = 0.25
        const cancel = child("cancelExportButton")
        verify(cancel.visible)
        verify(!child("file.export").enabled)
        if (data.key)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(cancel)
        // The engine's word that it ended comes with a tick.
        tryCompare(Project.exporter, "progress", -1, 5000)
        verify(!cancel.visible)
        verify(child("file.export").enabled)
    }

    function test_footer_hides_transient_messages_only() {
        const footer = child("footer")
        const timer = child("transientTimer")
        Project.promptMessageOccurred(PromptMessageType.TransientInfo, "Recording saved")
        compare(footer.promptText, "Recording saved")
        verify(timer.running)
        compare(timer.interval, 5000)
        timer.triggered()
        compare(footer.promptText, "")

        Project.promptMessageOccurred(PromptMessageType.Info, "Importing take.wav ...")
        verify(!timer.running)
        compare(footer.promptText, "Importing take.wav ...")
        Project.promptMessageOccurred(PromptMessageType.Info, "")
        compare(footer.promptText, "")

        // A warning reads as one, not in the colour of good news.
        const text = child("promptText")
        Project.promptMessageOccurred(PromptMessageType.Warn, "No signal on Host's input")
        verify(Qt.colorEqual(text.color, "#ffdd5c"))  // the theme's warning yellow
        Project.promptMessageOccurred(PromptMessageType.Info, "Importing take.wav ...")
        verify(Qt.colorEqual(text.color, "#54cd7a"))
    }

    function test_time_display_digits() {
        Project.transport.playheadPositionInSeconds = 3723.046
        compare(child("timeLabel").formattedTime, "01:02:03.046")
        Project.transport.playheadPositionInSeconds = 0
        compare(child("timeLabel").formattedTime, "00:00:00.000")
    }

    // Written and read in one go, before the tick reads the device again.
    function test_the_header_lights_clip_while_an_input_clips() {
        const light = child("clipIndicator")
        Project.meters.inputClipping = false
        verify(!light.clipping)
        verify(Qt.colorEqual(light.color, "transparent"))
        Project.meters.inputClipping = true
        verify(light.clipping)
        verify(Qt.colorEqual(light.color, "#ff6e6e"))  // the theme's record red
        Project.meters.inputClipping = false
    }

    function test_new_project_guard_data() {
        return [
            { tag: "continue without saving", button: "cancelButton", reset: true, autoSaveKept: false },
            { tag: "cancel", button: "abortButton", reset: false, autoSaveKept: true },
        ]
    }

    function test_new_project_guard(data) {
        makeUnsavedChange()
        const trackCount = tracks.numberOfTracks
        // The autosave of the unsaved work, as after five seconds of it.
        AutoSave.performAutoSave()
        verify(AutoSave.autoSaveExists())
        keyClick(Qt.Key_N, Qt.ControlModifier)
        const dialog = child("unsavedChangesDialog")
        tryVerify(() => dialog.visible)
        compare(dialog.title, "Unsaved Changes")
        compare(dialog.message, "There are unsaved changes in this project.\nWould you like to save before continuing?")
        const button = findChild(dialog.contentItem, data.button)
        mouseClick(button)
        tryVerify(() => !dialog.visible)
        compare(Project.hasUnsavedChanges(), !data.reset)
        compare(tracks.numberOfTracks, data.reset ? 1 : trackCount)
        compare(AutoSave.autoSaveExists(), data.autoSaveKept)
    }

    function test_save_in_the_guard_saves_then_goes_on() {
        const url = "file://" + preferences.recordingDirectory + "guarded.morvane"
        Project.saveProjectTo(url, true)
        makeUnsavedChange()
        keyClick(Qt.Key_N, Qt.ControlModifier)
        const dialog = child("unsavedChangesDialog")
        tryVerify(() => dialog.visible)
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        // Saved to its own file, then the new project.
        tryCompare(window, "title", "Morvane", 2000)
        compare(Project.loadProjectFrom(url), ProjectFileIOState.Success)
        compare(tracks.numberOfTracks, 2)
    }

    function test_play_button_and_space_toggle_playback() {
        if (!Project.isAudioDeviceOpen)
            skip("no audio device")
        mouseClick(child("playButton"))
        verify(Project.transport.isPlaying)
        keyClick(Qt.Key_Space)
        verify(!Project.transport.isPlaying)
    }

    // The playhead from the keyboard: a second, ten with Shift, the start and the end.
    function test_arrow_keys_home_and_end_move_the_playhead_data() {
        return [
            { tag: "right", key: Qt.Key_Right, modifiers: Qt.NoModifier, to: 6 },
            { tag: "left", key: Qt.Key_Left, modifiers: Qt.NoModifier, to: 4 },
            { tag: "shift right", key: Qt.Key_Right, modifiers: Qt.ShiftModifier, to: 15 },
            { tag: "shift left, not before the start", key: Qt.Key_Left, modifiers: Qt.ShiftModifier, to: 0 },
            { tag: "home", key: Qt.Key_Home, modifiers: Qt.NoModifier, to: 0 },
        ]
    }

    function test_arrow_keys_home_and_end_move_the_playhead(data) {
        Project.transport.playheadPositionInSeconds = 5
        window.requestActivate()
        keyClick(data.key, data.modifiers)
        fuzzyCompare(Project.transport.playheadPositionInSeconds, data.to, 1e-9)
    }

    // Menus open from the keyboard: F10 the first, Alt and a menu's underlined letter
    // that menu.
    function test_menus_open_from_the_keyboard_data() {
        return [
            { tag: "F10", key: Qt.Key_F10, modifiers: Qt.NoModifier, menu: "fileMenu" },
            { tag: "Alt+F", key: Qt.Key_F, modifiers: Qt.AltModifier, menu: "fileMenu" },
            { tag: "Alt+L", key: Qt.Key_L, modifiers: Qt.AltModifier, menu: "clipsMenu" },
            { tag: "Alt+H", key: Qt.Key_H, modifiers: Qt.AltModifier, menu: "helpMenu" },
        ]
    }

    function test_menus_open_from_the_keyboard(data) {
        window.requestActivate()
        const menu = child(data.menu)
        // Its title shows the letter underlined, not an ampersand.
        const bar = child("inWindowMenu")
        for (let i = 0; i < bar.count; ++i)
            verify(findChild(bar.itemAt(i), "menuTitle").text.indexOf("&") < 0)
        keyClick(data.key, data.modifiers)
        tryVerify(() => menu.opened, 2000, data.menu)
        menu.close()
        tryVerify(() => !menu.visible)
    }

    // A menu closed with Escape, the pointer still on its title, leaves the bar:
    // the next click on another title opens that menu, and it stays open.
    function test_a_title_opens_on_the_first_click_after_escape() {
        window.requestActivate()
        tryVerify(() => window.active)
        const bar = child("inWindowMenu")
        const file = bar.itemAt(0)
        const edit = bar.itemAt(1)
        mouseMove(file, file.width / 2, file.height / 2)
        mouseClick(file)
        tryVerify(() => child("fileMenu").opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !child("fileMenu").visible)
        mouseMove(edit, edit.width / 2, edit.height / 2)
        mouseClick(edit)
        tryVerify(() => child("editMenu").opened, 2000)
        wait(100)
        verify(child("editMenu").opened)
        child("editMenu").close()
        tryVerify(() => !child("editMenu").visible)
    }

    // An open menu has the keys: Right and Left go to the next and previous menu,
    // and the playhead stays; closed, the arrows move the playhead again.
    function test_right_and_left_move_between_open_menus() {
        Project.transport.playheadPositionInSeconds = 5
        keyClick(Qt.Key_F, Qt.AltModifier)
        tryVerify(() => child("fileMenu").opened)
        keyClick(Qt.Key_Right)
        tryVerify(() => child("editMenu").opened, 2000)
        verify(!child("fileMenu").visible)
        keyClick(Qt.Key_Left)
        tryVerify(() => child("fileMenu").opened, 2000)
        verify(!child("editMenu").visible)
        compare(Project.transport.playheadPositionInSeconds, 5)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !child("fileMenu").visible)
        keyClick(Qt.Key_Right)
        compare(Project.transport.playheadPositionInSeconds, 6)
    }

    // A chosen item closes its menu, whether clicked or chosen with Return, and no
    // menu stays over the window or dialog it opens.
    function test_a_chosen_item_closes_its_menu_data() {
        return [
            { tag: "clicked", key: false },
            { tag: "Return", key: true },
        ]
    }

    function test_a_chosen_item_closes_its_menu(data) {
        window.requestActivate()
        tryVerify(() => window.active)
        keyClick(Qt.Key_E, Qt.AltModifier)
        const menu = child("editMenu")
        const preferences = child("edit.preferences")
        // Laid out before the click aims at an item.
        tryVerify(() => menu.opened && preferences.height > 0 && menu.height > preferences.height)
        waitForRendering(window.contentItem)
        if (data.key) {
            // Preferences is the last item.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
        } else {
            mouseClick(preferences)
        }
        const preferencesWindow = child("preferencesWindow")
        tryVerify(() => preferencesWindow.visible)
        tryVerify(() => !menu.visible)
        compare(ViewContext.closePopups(window), 0)
        preferencesWindow.hide()
    }

    // A dialog never opens under a menu: the menu closes first.
    function test_a_dialog_closes_the_open_menu() {
        window.requestActivate()
        keyClick(Qt.Key_F, Qt.AltModifier)
        tryVerify(() => child("fileMenu").opened)
        Project.errorMessageOccurred("Something Failed", "Because.")
        const alert = child("alertDialog")
        tryVerify(() => alert.visible)
        tryVerify(() => !child("fileMenu").visible)
        settleKeys()
        keyClick(Qt.Key_Escape)
        tryVerify(() => !alert.visible)
    }

    // Escape cancels each secondary window; the main window has the keys again.
    function test_escape_closes_the_secondary_windows_data() {
        return [
            { tag: "Preferences", name: "preferencesWindow" },
            { tag: "Export", name: "exportWindow" },
            { tag: "Select FX", name: "effectsWindow" },
            { tag: "About", name: "aboutWindow" },
        ]
    }

    function test_escape_closes_the_secondary_windows(data) {
        const shown = child(data.name)
        window.showWindow(shown)
        tryVerify(() => shown.visible && shown.active)
        settleKeys()
        keyClick(Qt.Key_Escape)
        tryVerify(() => !shown.visible)
        settleKeys()
        keyClick(Qt.Key_H, Qt.AltModifier)
        tryVerify(() => child("helpMenu").opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !child("helpMenu").visible)
    }

    // Escape in the unsaved-changes question is its Cancel: nothing is thrown away.
    function test_escape_cancels_the_unsaved_changes_question() {
        makeUnsavedChange()
        const trackCount = tracks.numberOfTracks
        keyClick(Qt.Key_N, Qt.ControlModifier)
        const dialog = child("unsavedChangesDialog")
        tryVerify(() => dialog.visible && dialog.active)
        settleKeys()
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.visible)
        verify(Project.hasUnsavedChanges())
        compare(tracks.numberOfTracks, trackCount)
    }

    // After a file dialog the window has the keys: Alt and a letter open a menu.
    function test_alt_letter_after_a_file_dialog() {
        window.requestActivate()
        keyClick(Qt.Key_I, Qt.ControlModifier)
        const chooser = child("importDialog")
        tryVerify(() => chooser.visible)
        chooser.close()
        tryVerify(() => !chooser.visible)
        settleKeys()
        keyClick(Qt.Key_F, Qt.AltModifier)
        tryVerify(() => child("fileMenu").opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !child("fileMenu").visible)
    }

    function test_menus_while_recording() {
        if (!Project.isAudioDeviceOpen)
            skip("no audio device")
        const always = ["file.new", "control.play", "control.record", "edit.preferences"]
        const notWhileRecording = ["file.import", "file.export", "clips.select-all", "control.seek-start", "control.back-1s"]
        mouseClick(child("recordButton"))
        verify(Project.transport.isRecording)
        verify(Project.transport.isPlaying)
        // The engine's word on the take reaches the bindings with a tick.
        for (const name of notWhileRecording)
            tryVerify(() => !child(name).enabled, 5000, name)
        for (const name of always)
            verify(child(name).enabled, name)
        // Pressed again the take ends, and the transport with it.
        mouseClick(child("recordButton"))
        verify(!Project.transport.isRecording)
        verify(!Project.transport.isPlaying)
        for (const name of notWhileRecording)
            tryVerify(() => child(name).enabled, 5000, name)
    }

    function test_export_window_keeps_its_choices() {
        keyClick(Qt.Key_E, Qt.ControlModifier | Qt.ShiftModifier)
        const exportWindow = child("exportWindow")
        tryVerify(() => exportWindow.visible)
        const format = findChild(exportWindow.contentItem, "formatMenu")
        compare(format.currentValue(), "MP3")
        format.activated(0)
        compare(format.currentValue(), "WAV")
        exportWindow.hide()
        keyClick(Qt.Key_E, Qt.ControlModifier | Qt.ShiftModifier)
        tryVerify(() => exportWindow.visible)
        compare(format.currentValue(), "WAV")
        compare(findChild(exportWindow.contentItem, "channelsMenu").currentValue(), 1)
        exportWindow.hide()
    }

    // The loudness and JSON chapter choices start off, are kept like the others
    // and reach the export with them.
    function test_export_window_loudness_and_json_chapters() {
        keyClick(Qt.Key_E, Qt.ControlModifier | Qt.ShiftModifier)
        const exportWindow = child("exportWindow")
        tryVerify(() => exportWindow.visible)
        const loudness = findChild(exportWindow.contentItem, "loudnessMenu")
        const json = findChild(exportWindow.contentItem, "jsonChaptersBox")
        compare(loudness.currentValue(), 0)
        compare(loudness.model[0], "Off")
        compare(loudness.model[1], "\u221216 LUFS (stereo podcast)")
        verify(!json.checked)
        // The box stands left of its label, not over it.
        verify(json.indicator.x + json.indicator.width <= json.contentItem.x + json.contentItem.leftPadding)
        // Every choice shows whole in the closed box.
        const box = findChild(loudness, "comboBox")
        for (let i = 0; i < loudness.model.length; ++i) {
            loudness.currentIndex = i
            verify(!box.contentItem.truncated, loudness.model[i])
        }
        loudness.currentIndex = 0
        loudness.activated(3)
        mouseClick(json)
        verify(json.checked)
        mouseClick(findChild(exportWindow.contentItem, "exportButton"))
        tryVerify(() => !exportWindow.visible)
        compare(window.exportLoudnessTarget, -23)
        compare(window.exportJsonChapters, true)
        keyClick(Qt.Key_E, Qt.ControlModifier | Qt.ShiftModifier)
        tryVerify(() => exportWindow.visible)
        compare(loudness.currentValue(), -23)
        verify(json.checked)
        exportWindow.hide()
    }

    function test_latency_text_in_preferences() {
        Project.samplesPerSecond = 44100
        Project.bufferSize = 256
        const preferences = child("preferencesWindow")
        compare(findChild(preferences.contentItem, "bufferSize").value, "256 (5.8 ms)")
        // The takes' format follows the device's rate.
        const format = findChild(preferences.contentItem, "recordingFormat")
        compare(format.value, "WAV, 44.1 kHz, 16 bits per sample")
        Project.samplesPerSecond = 48000
        compare(format.value, "WAV, 48 kHz, 16 bits per sample")
        // Every label ends before its value begins.
        const row = findChild(preferences.contentItem, "recordingsDirectory")
        const label = row.children[0]
        verify(label.implicitWidth + 4 <= label.width, label.implicitWidth + " of " + label.width)
        // Short values show whole beside the buttons.
        preferences.show()
        const formats = findChild(preferences.contentItem, "supportedFormats")
        tryVerify(() => formats.width > 0)
        verify(!formats.children[1].truncated, formats.children[1].text)
        preferences.hide()
        Project.samplesPerSecond = 44100
    }

    // "Rescan All" starts a scan (after forgetting earlier failures) and waits,
    // disabled, while one runs; the scan button beside it cancels.
    function test_rescan_all_in_preferences() {
        const preferences = child("preferencesWindow")
        preferences.show()
        const rescan = findChild(preferences.contentItem, "rescanAllButton")
        verify(rescan !== null)
        tryVerify(() => !Project.pluginScan.inProgress, 10000)
        verify(!rescan.disabled)
        mouseClick(rescan)
        verify(Project.pluginScan.inProgress)
        verify(rescan.disabled)
        mouseClick(findChild(preferences.contentItem, "scanButton"))
        tryVerify(() => !Project.pluginScan.inProgress, 10000)
        verify(!rescan.disabled)
        preferences.hide()
    }

    // macOS's own menu bar cannot be shown here; it must at least compile.
    function test_native_menu_bar_compiles() {
        const component = Qt.createComponent("qrc:/MainMenuNative.qml")
        compare(component.status, Component.Ready, component.errorString())
    }
}
