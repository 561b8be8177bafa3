// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels
import "qrc:/Tracks"

// The header column's controls against the real track list: renaming, the
// track menu, the switches and meters of a header, and the add-track and
// follow buttons above the column.
TestCase {
    id: testCase

    name: "TrackHeader"
    width: 420
    height: 560
    visible: true
    when: windowShown

    readonly property string soloHint: "If any tracks are solo, then all non-solo tracks will be silent during playback."
    readonly property string muteHint: "A muted track will be silent during playback."

    TrackListViewModel {
        id: tracks
        project: Project
    }

    Column {
        id: column
        y: 40

        Repeater {
            id: headers
            model: tracks

            TrackHeader {
                trackList: tracks
            }
        }
    }

    // These two outlive every test, and without hovering they never show their
    // tooltips: a test that lingers on one past the tooltip's delay would leave
    // it open over the first header (here the pointer's leaving does not close
    // it), taking the next test's presses for itself.
    AddTrackButton {
        id: addButton
        x: 4
        y: 4
        trackList: tracks
        hoverEnabled: false
    }

    FollowButton {
        id: followButton
        x: 48
        y: 4
        hoverEnabled: false
    }

    SignalSpy {
        id: addedSpy
        target: addButton
        signalName: "trackAdded"
    }

    function init() {
        Project.resetProject()
        compare(tracks.numberOfTracks, 1)
        addedSpy.clear()
        settle()
    }

    // Headers are made anew on every change of the list; the column places them
    // at its next frame, and clicks before it would land on a stack of them.
    function settle() {
        waitForRendering(column)
    }

    function header(index) {
        const found = headers.itemAt(index)
        verify(found !== null, "header " + index)
        return found
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found !== null, name)
        return found
    }

    // Tracks named by position, so that moves and insertions can be read back.
    function makeTracks(count) {
        while (tracks.numberOfTracks < count)
            tracks.addTrack(tracks.numberOfTracks)
        for (let i = 0; i < count; ++i)
            tracks.changeTrackName(header(i).track.trackId, "T" + i)
        settle()
    }

    function names() {
        const out = []
        for (let i = 0; i < tracks.numberOfTracks; ++i)
            out.push(header(i).track.name)
        return out
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c)
    }

    function test_rename_data() {
        return [
            { tag: "return stores the trimmed name", typed: "  Drums  ", end: "return", stored: "Drums", shown: "Drums" },
            { tag: "escape keeps the name it had", typed: "Voice", end: "escape", stored: "Intro", shown: "Intro" },
            { tag: "focus loss ends editing too", typed: "Voice", end: "focus", stored: "Voice", shown: "Voice" },
            { tag: "empty is not stored", typed: "", end: "return", stored: "Intro", shown: "" },
            { tag: "spaces only are not stored", typed: "   ", end: "return", stored: "Intro", shown: "" },
        ]
    }

    function test_rename(data) {
        tracks.changeTrackName(header(0).track.trackId, "Intro")
        const field = child(header(0), "nameField")
        verify(!field.enabled)
        mouseDoubleClickSequence(header(0), 60, 20)
        verify(field.activeFocus)
        compare(field.selectedText, "Intro")
        keyClick(Qt.Key_Delete)
        typeText(data.typed)
        if (data.end === "return")
            keyClick(Qt.Key_Return)
        else if (data.end === "escape")
            keyClick(Qt.Key_Escape)
        else
            testCase.forceActiveFocus()
        verify(!field.enabled)
        compare(header(0).track.name, data.stored)
        compare(field.text, data.shown)
        compare(child(header(0), "nameLabel").text, data.shown)
        // An empty field shows the placeholder in its place.
        compare(field.placeholderText, "Untitled Track")
    }

    function test_a_long_name_ends_in_an_ellipsis_until_renamed() {
        const name = "Guest microphone with a name far too long for its header"
        tracks.changeTrackName(header(0).track.trackId, name)
        const label = child(header(0), "nameLabel")
        verify(label.visible)
        verify(label.truncated)
        mouseDoubleClickSequence(header(0), 60, 20)
        verify(!label.visible)
        compare(child(header(0), "nameField").text, name)
        keyClick(Qt.Key_Return)
        verify(label.visible)
        compare(header(0).track.name, name)
    }

    function test_rename_from_the_menu() {
        mouseClick(header(0), 300, 140, Qt.RightButton)
        const menu = child(header(0), "trackMenu")
        tryVerify(() => menu.opened)
        mouseClick(child(menu.contentItem, "renameTrackItem"))
        tryVerify(() => !menu.visible)
        typeText("Guest")
        keyClick(Qt.Key_Return)
        compare(header(0).track.name, "Guest")
    }

    function test_menu_rules_data() {
        return [
            { tag: "first", index: 0, up: false, down: true },
            { tag: "middle", index: 1, up: true, down: true },
            { tag: "last", index: 2, up: true, down: false },
        ]
    }

    function test_menu_rules(data) {
        makeTracks(3)
        const item = header(data.index)
        mouseClick(item, 300, 140, Qt.RightButton)
        const menu = child(item, "trackMenu")
        tryVerify(() => menu.opened)
        verify(menu.enabled)
        const entries = menu.contentItem
        compare(child(entries, "moveTrackUpItem").enabled, data.up)
        compare(child(entries, "moveTrackDownItem").enabled, data.down)
        verify(child(entries, "insertTrackAboveItem").enabled)
        verify(child(entries, "insertTrackBelowItem").enabled)
        verify(child(entries, "deleteTrackItem").enabled)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !menu.visible)
    }

    function test_menu_commands_data() {
        return [
            { tag: "move up", index: 1, item: "moveTrackUpItem", names: ["T1", "T0", "T2"] },
            { tag: "move down", index: 1, item: "moveTrackDownItem", names: ["T0", "T2", "T1"] },
            { tag: "insert above", index: 1, item: "insertTrackAboveItem", names: ["T0", "Untitled Track", "T1", "T2"] },
            { tag: "insert below", index: 1, item: "insertTrackBelowItem", names: ["T0", "T1", "Untitled Track", "T2"] },
            { tag: "delete", index: 0, item: "deleteTrackItem", names: ["T1", "T2"] },
        ]
    }

    function test_menu_commands(data) {
        makeTracks(3)
        const item = header(data.index)
        mouseClick(item, 300, 140, Qt.RightButton)
        const menu = child(item, "trackMenu")
        tryVerify(() => menu.opened)
        mouseClick(child(menu.contentItem, data.item))
        compare(names(), data.names)
    }

    function test_full_list_disables_insertion_and_the_add_button() {
        makeTracks(tracks.getTrackCountMax() - 1)
        verify(!addButton.disabled)
        mouseClick(addButton)
        compare(tracks.numberOfTracks, tracks.getTrackCountMax())
        verify(addButton.disabled)
        mouseClick(addButton)
        compare(tracks.numberOfTracks, tracks.getTrackCountMax())
        settle()
        const item = header(0)
        mouseClick(item, 300, 140, Qt.RightButton)
        const menu = child(item, "trackMenu")
        tryVerify(() => menu.opened)
        verify(!child(menu.contentItem, "insertTrackAboveItem").enabled)
        verify(!child(menu.contentItem, "insertTrackBelowItem").enabled)
        verify(child(menu.contentItem, "deleteTrackItem").enabled)
        keyClick(Qt.Key_Escape)
        // A menu still closing takes the next press for itself: the next test's
        // first press would be lost.
        tryVerify(() => !menu.visible)
    }

    function test_add_button_appends_selects_and_reports_the_index() {
        makeTracks(2)
        compare(addButton.toolTipText, "Add Track\nAt most " + tracks.getTrackCountMax() + " tracks can be added.")
        mouseClick(addButton)
        compare(tracks.numberOfTracks, 3)
        compare(names(), ["T0", "T1", "Untitled Track"])
        verify(header(2).track.isSelected)
        verify(!header(0).track.isSelected)
        compare(addedSpy.count, 1)
        compare(addedSpy.signalArguments[0][0], 2)
        // Tracks the menus insert are not this button's to report.
        tracks.addTrack(0)
        compare(addedSpy.count, 1)
    }

    function test_pressing_selects_and_colours_the_header() {
        makeTracks(2)
        verify(header(0).track.isSelected)
        mouseMove(header(1), 300, 140)
        verify(Qt.colorEqual(header(1).color, Qt.color("#2a2834")), String(header(1).color))
        mousePress(header(1), 300, 140)
        verify(header(1).track.isSelected)
        verify(!header(0).track.isSelected)
        verify(Qt.colorEqual(header(1).color, Qt.color("#312f3d")), String(header(1).color))
        mouseRelease(header(1), 300, 140)
        verify(Qt.colorEqual(header(0).color, Qt.color("#23212b")), String(header(0).color))
    }

    function test_switches_data() {
        return [
            { tag: "solo", button: "soloButton", state: "isSolo",
              before: "Solo Track\n" + soloHint, after: "Unsolo Track\n" + soloHint },
            { tag: "mute", button: "muteButton", state: "isMute",
              before: "Mute Track\n" + muteHint, after: "Unmute Track\n" + muteHint },
        ]
    }

    function test_switches(data) {
        makeTracks(2)
        const button = child(header(1), data.button)
        compare(button.toolTipText, data.before)
        mouseClick(button)
        verify(header(1).track[data.state])
        verify(!header(0).track[data.state])
        verify(button.highlighted)
        compare(button.toolTipText, data.after)
        mouseClick(button)
        verify(!header(1).track[data.state])
    }

    function test_arm_arms_and_selects() {
        makeTracks(2)
        const button = child(header(1), "armButton")
        compare(button.toolTipText, "Arm Track for Recording\nWhen armed, all new recordings are added to this track.")
        verify(header(0).track.isArmedForRecording)
        mouseClick(button)
        // Each armed track records its own input: the first one stays armed.
        verify(header(1).track.isArmedForRecording)
        verify(header(0).track.isArmedForRecording)
        verify(header(1).track.isSelected)
        verify(button.active)
        verify(Qt.colorEqual(button.activeColor, Qt.color("#e85858")), String(button.activeColor))
        mouseClick(button)
        verify(!header(1).track.isArmedForRecording)
        verify(header(0).track.isArmedForRecording)
    }

    function test_input_meter_data() {
        return [
            { tag: "armed, stopped", armed: 1, playing: false, shown: true },
            { tag: "not armed, stopped", armed: 0, playing: false, shown: false },
            { tag: "armed, playing", armed: 1, playing: true, shown: false },
        ]
    }

    function test_input_meter(data) {
        makeTracks(2)
        if (data.playing) {
            if (!Project.isAudioDeviceOpen)
                skip("no audio device")
            Project.transport.startPlayback()
            tryVerify(() => Project.transport.isPlaying)
        }
        mouseClick(child(header(data.armed), "armButton"))
        const meter = child(header(1), "inputMeter")
        // The track's own input; written and read in one go, before the tick
        // replaces the device's levels.
        header(1).track.inputLevelLeftPeak = 0.5
        header(1).track.inputLevelRightAvg = 0.25
        compare(meter.leftPeak, data.shown ? 0.5 : 0)
        compare(meter.rightAvg, data.shown ? 0.25 : 0)
        if (data.playing)
            Project.transport.stopPlayback()
    }

    function test_the_input_chooser_picks_an_input() {
        makeTracks(2)
        const track = header(1).track
        track.chooseInput(0)
        const chooser = child(header(1), "inputChooser")
        compare(child(chooser, "inputLabel").text, "In 1")
        mouseClick(chooser)
        tryVerify(() => chooser.popup.opened)
        const list = chooser.popup.contentItem
        tryVerify(() => list.itemAtIndex(1) !== null)
        compare(list.count, track.inputChoices.length)
        compare(list.itemAtIndex(1).modelData, "Input 2")
        // The list is wider than the box; it takes clicks across its width once drawn.
        waitForRendering(list)
        mouseClick(list.itemAtIndex(1))
        tryVerify(() => !chooser.popup.visible)
        compare(header(1).track.inputLabel, "In 2")
        compare(child(header(1), "inputLabel").text, "In 2")
        compare(child(header(1), "inputChooser").currentIndex, 1)
        verify(Project.canUndo)
    }

    // Tab walks a header's buttons; the keys work them, arming included.
    function test_the_keyboard_walks_and_works_a_header() {
        makeTracks(2)
        const item = header(1)
        verify(!item.track.isArmedForRecording)
        // The header first: Return selects its track.
        tracks.selectTrack(header(0).track.trackId)
        verify(!item.track.isSelected)
        item.forceActiveFocus()
        verify(child(item, "headerFocusRing").visible)
        keyClick(Qt.Key_Return)
        verify(item.track.isSelected)
        child(item, "soloButton").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(child(item, "muteButton").activeFocus)
        keyClick(Qt.Key_Return)
        verify(item.track.isMute)
        keyClick(Qt.Key_Tab)
        verify(child(item, "armButton").activeFocus)
        keyClick(Qt.Key_Space)
        verify(item.track.isArmedForRecording)
        verify(!Project.transport.isPlaying)  // Space went to the button, not to playback
    }

    function test_gain_sliders_write_the_track() {
        const item = header(0)
        const input = child(item, "inputMeter")
        const output = child(item, "outputMeter")
        const inputSlider = child(input, "slider")
        const outputSlider = child(output, "slider")
        // 30 pixels down: 15 dB less, a quarter of the 60 dB range.
        const drag = (slider, from) => {
            mousePress(slider, 7, 20)
            mouseMove(slider, 7, 35, -1, Qt.LeftButton)
            mouseMove(slider, 7, 50, -1, Qt.LeftButton)
            mouseRelease(slider, 7, 50)
        }
        const input_before = item.track.inputGain
        drag(inputSlider)
        fuzzyCompare(item.track.inputGain, input_before - 0.25, 1e-6)
        fuzzyCompare(input.gain, item.track.inputGain, 1e-9)
        const output_before = item.track.outputGain
        drag(outputSlider)
        fuzzyCompare(item.track.outputGain, output_before - 0.25, 1e-6)
        fuzzyCompare(output.gain, item.track.outputGain, 1e-9)
    }

    function test_follow_button_toggles_follow_mode() {
        Project.transport.playheadFollowModeOn = false
        compare(followButton.toolTipText,
                "Follow Playhead\nWhen enabled, the playhead will be kept visible in the tracks area.")
        mouseClick(followButton)
        verify(Project.transport.playheadFollowModeOn)
        verify(followButton.active)
        verify(Qt.colorEqual(followButton.activeColor, Qt.color("#329a53")), String(followButton.activeColor))
        mouseClick(followButton)
        verify(!Project.transport.playheadFollowModeOn)
    }
}
