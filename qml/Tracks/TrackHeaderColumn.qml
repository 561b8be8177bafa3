// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels
import "../Controls"

// The left column: the add-track and follow buttons above a header per track,
// scrolled with the lanes.
Item {
    id: root

    required property TrackListViewModel trackList
    required property Flickable lanes
    required property int barHeight

    signal selectEffectRequested(string title, int trackIndex, int slotIndex)
    // A track was added at `index`.
    signal trackAdded(int index)

    Rectangle {
        width: root.width
        height: root.barHeight
        color: Theme.windowBackground

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 8

            AddTrackButton {
                trackList: root.trackList
                onTrackAdded: index => root.trackAdded(index)
            }
            FollowButton {}
        }
    }

    Flickable {
        y: root.barHeight
        width: root.width
        height: root.lanes.height
        interactive: false
        clip: true
        contentHeight: root.lanes.contentHeight
        contentY: root.lanes.contentY

        Column {
            Repeater {
                model: root.trackList

                TrackHeader {
                    trackList: root.trackList
                    onSelectEffectRequested: (title, trackIndex, slotIndex) => root.selectEffectRequested(title, trackIndex,
                                                                                                          slotIndex)
                }
            }
        }
    }
}
