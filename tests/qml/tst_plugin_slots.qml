// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels
import "qrc:/Tracks"

// The effect slots of the tracks and the master with the built-in effects:
// labels, the effects window's request, bypass, editor, removal and swapping
// slots by dragging them, across tracks and onto the master.
TestCase {
    id: testCase

    name: "PluginSlots"
    width: 400
    height: 480
    visible: true
    when: windowShown

    readonly property string gain: "MorvaneFX:Gain"
    readonly property string limiter: "MorvaneFX:Limiter"

    TrackListViewModel {
        id: tracks
        project: Project
    }

    Column {
        id: strips

        Repeater {
            id: headers
            model: tracks

            TrackHeader {
                trackList: tracks
            }
        }

        MasterTrackHeader {
            id: master
        }
    }

    SignalSpy {
        id: requestSpy
        signalName: "selectEffectRequested"
    }

    Component {
        id: lonelySlot

        PluginSlot {
            width: 200
            height: 22
            index: 2
            trackIndex: 5
            trackName: "Unused"
        }
    }

    function init() {
        Project.unloadAllPlugins()
        Project.resetProject()
        tracks.addTrack(1)
        tracks.changeTrackName(headers.itemAt(0).track.trackId, "Voice")
        tracks.changeTrackName(headers.itemAt(1).track.trackId, "Music")
        requestSpy.clear()
        // The column places the new headers at its next frame.
        waitForRendering(strips)
    }

    function cleanupTestCase() {
        Project.unloadAllPlugins()
    }

    // The row of a slot: the master's for track -1.
    function slotRow(trackIndex, slotIndex) {
        const strip = trackIndex < 0 ? master : headers.itemAt(trackIndex)
        const slots = findChild(strip, "pluginSlots")
        verify(slots !== null)
        for (let i = 0; i < slots.children.length; ++i) {
            const row = slots.children[i]
            if (row.objectName === "pluginSlot" && row.index === slotIndex)
                return row
        }
        fail("no slot " + slotIndex)
    }

    function part(trackIndex, slotIndex, name) {
        const found = findChild(slotRow(trackIndex, slotIndex), name)
        verify(found !== null, name)
        return found
    }

    function slotText(trackIndex, slotIndex) {
        return findChild(part(trackIndex, slotIndex, "slotButton"), "slotText").text
    }

    function test_row_states_data() {
        return [
            { tag: "empty", ready: false, pluginName: "", bypassed: true, editorOpen: false, text: "Empty",
              lit: false, bypassTip: "", slotTip: "Click to select an effect", controls: false },
            { tag: "missing", ready: false, pluginName: "Old Reverb", bypassed: false, editorOpen: false,
              text: "(Missing) Old Reverb", lit: false, bypassTip: "", slotTip: "Click to select an effect",
              controls: false },
            { tag: "running", ready: true, pluginName: "Gain", bypassed: false, editorOpen: true, text: "Gain",
              lit: true, bypassTip: "Bypass Effect", slotTip: "Click to select an effect\nDrag to reorder effects",
              controls: true, editorTip: "Hide Effect Editor" },
            { tag: "bypassed", ready: true, pluginName: "Gain", bypassed: true, editorOpen: false, text: "Gain",
              lit: false, bypassTip: "Enable Effect", slotTip: "Click to select an effect\nDrag to reorder effects",
              controls: true, editorTip: "Show Effect Editor" },
        ]
    }

    function test_row_states(data) {
        const row = createTemporaryObject(lonelySlot, testCase, {
            ready: data.ready, pluginName: data.pluginName, bypassed: data.bypassed, editorOpen: data.editorOpen })
        verify(row !== null)
        compare(findChild(row, "slotText").text, data.text)
        const label = findChild(row, "bypassButton")
        compare(label.text, "FX 3")
        compare(label.highlighted, data.lit)
        compare(label.toolTipText, data.bypassTip)
        const slotButton = findChild(row, "slotButton")
        mouseMove(slotButton, 20, 10)
        const tip = findChild(slotButton, "slotToolTip")
        compare(tip.text, data.slotTip)
        const editor = findChild(row, "editorButton")
        compare(editor.visible, data.controls)
        compare(findChild(row, "removeButton").visible, data.controls)
        if (data.controls) {
            compare(editor.active, data.editorOpen)
            compare(editor.toolTipText, data.editorTip)
            compare(findChild(row, "removeButton").toolTipText, "Remove Effect")
        }
    }

    function test_slot_click_asks_for_the_effects_window_data() {
        return [
            { tag: "second track, third slot", track: 1, slot: 2, title: "Select FX 3 for Music" },
            { tag: "first track, first slot", track: 0, slot: 0, title: "Select FX 1 for Voice" },
            { tag: "master, fourth slot", track: -1, slot: 3, title: "Select FX 4 for Master" },
        ]
    }

    function test_slot_click_asks_for_the_effects_window(data) {
        requestSpy.target = data.track < 0 ? master : headers.itemAt(data.track)
        mouseClick(part(data.track, data.slot, "slotButton"))
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], data.title)
        compare(requestSpy.signalArguments[0][1], data.track < 0 ? Project.getMasterTrackIndex() : data.track)
        compare(requestSpy.signalArguments[0][2], data.slot)
    }

    function test_loaded_effect_bypass_editor_and_removal() {
        Project.loadPlugin(gain, 1, 1)
        tryCompare(slotRow(1, 1), "ready", true)
        compare(slotText(1, 1), "Gain")
        compare(slotText(0, 1), "Empty")
        compare(slotText(-1, 1), "Empty")

        const label = part(1, 1, "bypassButton")
        verify(label.highlighted)
        mouseClick(label)
        tryCompare(label, "highlighted", false)
        compare(label.toolTipText, "Enable Effect")
        mouseClick(label)
        tryCompare(label, "highlighted", true)

        // Loading shows the editor; "E" follows its state both ways.
        const editor = part(1, 1, "editorButton")
        tryCompare(editor, "active", true)
        verify(Qt.colorEqual(editor.activeColor, "#50c7e7"))
        mouseClick(editor)
        tryCompare(editor, "active", false)
        mouseClick(editor)
        tryCompare(editor, "active", true)

        mouseClick(part(1, 1, "removeButton"))
        tryCompare(slotRow(1, 1), "ready", false)
        compare(slotText(1, 1), "Empty")
        verify(!editor.visible)
    }

    function dragSlot(fromTrack, fromSlot, toTrack, toSlot) {
        const source = part(fromTrack, fromSlot, "slotButton")
        const target = part(toTrack, toSlot, "slotButton")
        const start = source.mapToItem(testCase, 20, 11)
        const end = target.mapToItem(testCase, 60, 11)
        mousePress(testCase, start.x, start.y)
        // In steps, past the drag threshold first, as a hand would.
        const steps = 12
        for (let i = 1; i <= steps; ++i)
            mouseMove(testCase, start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps,
                      -1, Qt.LeftButton)
        mouseRelease(testCase, end.x, end.y)
    }

    function test_drag_swaps_slots_data() {
        return [
            { tag: "within a track", from: [0, 0], to: [0, 3] },
            { tag: "across tracks", from: [0, 0], to: [1, 2] },
            { tag: "onto the master", from: [1, 1], to: [-1, 0] },
            { tag: "from the master", from: [-1, 2], to: [0, 1] },
        ]
    }

    function test_drag_swaps_slots(data) {
        Project.loadPlugin(gain, data.from[0], data.from[1])
        Project.loadPlugin(limiter, data.to[0], data.to[1])
        tryCompare(slotRow(data.to[0], data.to[1]), "ready", true)
        compare(slotText(data.from[0], data.from[1]), "Gain")
        dragSlot(data.from[0], data.from[1], data.to[0], data.to[1])
        tryCompare(slotRow(data.from[0], data.from[1]), "pluginName", "Limiter")
        compare(slotText(data.to[0], data.to[1]), "Gain")
        verify(slotRow(data.from[0], data.from[1]).ready)
        verify(slotRow(data.to[0], data.to[1]).ready)
    }

    function test_drag_onto_an_empty_slot_moves_the_effect() {
        Project.loadPlugin(gain, 0, 0)
        tryCompare(slotRow(0, 0), "ready", true)
        dragSlot(0, 0, 1, 3)
        tryCompare(slotRow(1, 3), "pluginName", "Gain")
        compare(slotText(0, 0), "Empty")
    }

    function test_empty_slots_do_not_drag_and_a_drop_on_itself_is_nothing() {
        Project.loadPlugin(gain, 0, 0)
        tryCompare(slotRow(0, 0), "ready", true)
        requestSpy.target = headers.itemAt(0)
        // An empty slot carries nothing: the gesture does not move the effect.
        dragSlot(0, 2, 0, 0)
        compare(slotText(0, 0), "Gain")
        compare(slotText(0, 2), "Empty")
        // Dropped back where it started.
        const button = part(0, 0, "slotButton")
        mousePress(button, 20, 11)
        for (let x = 30; x <= 80; x += 10)
            mouseMove(button, x, 11, -1, Qt.LeftButton)
        mouseMove(button, 40, 11, -1, Qt.LeftButton)
        mouseRelease(button, 40, 11)
        compare(slotText(0, 0), "Gain")
        verify(slotRow(0, 0).ready)
        // A drag is no click: the effects window stays closed.
        compare(requestSpy.count, 0)
    }
}
