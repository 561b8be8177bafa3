// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls
import MorvaneTest

TestCase {
    id: testCase

    name: "DropZone"
    width: 200
    height: 200
    visible: true
    when: windowShown

    DropZone {
        id: zone
        anchors.fill: parent
        anchors.margins: 1
        fileExtensions: ["morvane"]
    }

    DragEvents {
        id: dragEvents
    }

    SignalSpy {
        id: dropSpy
        target: zone
        signalName: "dropAccepted"
    }

    function init() {
        dropSpy.clear()
    }

    function test_drag_data() {
        return [
            { tag: "one project", urls: ["file:///home/a/Show.morvane"], accepted: true },
            { tag: "extension in capitals", urls: ["file:///home/a/Show.MORVANE"], accepted: true },
            { tag: "two projects", urls: ["file:///a/One.morvane", "file:///a/Two.morvane"], accepted: false },
            { tag: "an audio file", urls: ["file:///home/a/Take.wav"], accepted: false },
            { tag: "an autosave", urls: ["file:///home/a/Show.morvane.autosave"], accepted: false },
            { tag: "name without a dot", urls: ["file:///home/a/morvane"], accepted: false },
            { tag: "nothing", urls: [], accepted: false },
        ]
    }

    function test_drag(data) {
        const urls = data.urls.map(u => Qt.url(u))
        compare(dragEvents.enter(zone, urls), data.accepted)
        // The window's green frame follows containsDrag.
        compare(zone.containsDrag, data.accepted)
        compare(dragEvents.drop(zone, urls), data.accepted)
        compare(dropSpy.count, data.accepted ? 1 : 0)
        if (data.accepted)
            compare(dropSpy.signalArguments[0][0], urls[0])
        else
            dragEvents.leave(zone)
        verify(!zone.containsDrag)
    }

    SignalSpy {
        id: filesSpy
        target: zone
        signalName: "filesDropped"
    }

    // With `several`, a drag of any number of files is taken when every one matches.
    function test_several_files() {
        zone.fileExtensions = ["wav", "mp3"]
        zone.several = true
        filesSpy.clear()
        const mixed = [Qt.url("file:///a/host.wav"), Qt.url("file:///a/notes.txt")]
        verify(!dragEvents.enter(zone, mixed))
        dragEvents.leave(zone)
        const takes = [Qt.url("file:///a/host.wav"), Qt.url("file:///a/guest.MP3")]
        verify(dragEvents.enter(zone, takes))
        verify(dragEvents.drop(zone, takes))
        compare(filesSpy.count, 1)
        compare(filesSpy.signalArguments[0][0].length, 2)
        compare(filesSpy.signalArguments[0][0][1], takes[1])
        zone.several = false
        zone.fileExtensions = ["morvane"]
    }

    function test_extensions_can_change() {
        zone.fileExtensions = ["wav", "mp3"]
        const urls = [Qt.url("file:///home/a/Take.Mp3")]
        verify(dragEvents.enter(zone, urls))
        verify(dragEvents.drop(zone, urls))
        compare(dropSpy.count, 1)
        zone.fileExtensions = ["morvane"]
    }
}
