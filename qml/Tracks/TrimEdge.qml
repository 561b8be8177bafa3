// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A few pixels at a clip's edge, its whole height; dragging them trims the
// clip. The owner limits the offset to the source and commits on release.
MouseArea {
    id: root

    // Pixels dragged so far, positive to the right; 0 when not dragging.
    property real dragPixels: 0
    property real pressX: 0

    signal trimReleased(real pixels)

    width: 5
    cursorShape: Qt.SizeHorCursor
    onPressed: mouse => pressX = mapToItem(null, mouse.x, 0).x
    onPositionChanged: mouse => {
        if (pressed)
            dragPixels = mapToItem(null, mouse.x, 0).x - pressX
    }
    // The owner reads the trimmed range while committing; the preview ends after.
    onReleased: {
        trimReleased(dragPixels)
        dragPixels = 0
    }
}
