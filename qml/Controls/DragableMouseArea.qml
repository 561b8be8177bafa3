// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A mouse area for horizontal drags that ignores the small movements of a click:
// nothing is reported until the pointer is 3 pixels or more from the press point;
// from then on every move reports the horizontal offset from the press point, and
// the release reports once more with isReleased true. Distances are measured on
// the screen, because the dragged item usually moves under the pointer. A press
// with Shift, Control or Alt belongs to the item below (e.g. a marquee).
MouseArea {
    id: root

    readonly property int dragThreshold: 3

    signal offsetChanged(int pixels, point currentPoint, bool isReleased)

    QtObject {
        id: tracking

        property point pressPoint
        property bool started: false
        property int lastPixels: 0
        property point lastPoint
    }

    function report(mouse: MouseEvent, isReleased: bool) {
        tracking.lastPixels = root.mapToGlobal(mouse.x, mouse.y).x - tracking.pressPoint.x
        tracking.lastPoint = Qt.point(mouse.x, mouse.y)
        root.offsetChanged(tracking.lastPixels, tracking.lastPoint, isReleased)
    }

    onPressed: (mouse) => {
        if (mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier)) {
            mouse.accepted = false
            return
        }
        tracking.pressPoint = mapToGlobal(mouse.x, mouse.y)
        tracking.started = false
    }
    onPositionChanged: (mouse) => {
        const p = mapToGlobal(mouse.x, mouse.y)
        tracking.started = tracking.started
                || Math.hypot(p.x - tracking.pressPoint.x, p.y - tracking.pressPoint.y) >= dragThreshold
        if (tracking.started)
            report(mouse, false)
    }
    onReleased: (mouse) => {
        if (!tracking.started)
            return
        tracking.started = false
        report(mouse, true)
    }
    // A drag taken away (e.g. by a window that opens) still ends where it was last,
    // so that the owner can finish what the drag started.
    onCanceled: {
        if (!tracking.started)
            return
        tracking.started = false
        root.offsetChanged(tracking.lastPixels, tracking.lastPoint, true)
    }
}
