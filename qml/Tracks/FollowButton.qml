// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "../Controls"

// Switches the playhead follow mode, which keeps the playhead in view.
KestoButton {
    id: root

    active: Project.transport.playheadFollowModeOn
    activeColor: Theme.activePlay
    toolTipText: "Follow Playhead\nWhen enabled, the playhead will be kept visible in the tracks area."
    onMouseUp: Project.transport.togglePlayheadFollowModeOn()

    Image {
        source: "../Images/follow-playhead@2x.png"
        width: 16
        height: 16
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
