// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"
import "../Icons"

// Adds a track at the end of the list and selects it; the owner scrolls it
// into view on trackAdded().
KestoButton {
    id: root

    required property TrackListViewModel trackList

    // Set only while this button's own addition runs, so that tracks added by
    // the menus are left alone.
    property bool adding: false

    signal trackAdded(int index)

    disabled: root.trackList.numberOfTracks >= root.trackList.getTrackCountMax()
    toolTipText: "Add Track\nAt most " + root.trackList.getTrackCountMax() + " tracks can be added."
    onMouseUp: {
        root.adding = true
        root.trackList.addTrack(root.trackList.numberOfTracks)
        root.adding = false
    }

    PlusIcon {
        width: 12
        height: 12
        fillColor: Theme.lightText
    }

    Connections {
        target: root.trackList
        enabled: root.adding
        function onTrackAdded(trackId: int, index: int) {
            root.trackList.selectTrack(trackId)
            root.trackAdded(index)
        }
    }
}
