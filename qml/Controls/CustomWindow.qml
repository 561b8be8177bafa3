// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The base of the auxiliary windows (about, preferences, export, effects). They
// live as long as the main window: closing one, or Ctrl+W or Escape inside it,
// only hides it, so its state is still there when it is shown again.
Window {
    id: root

    flags: Qt.Dialog
    color: Theme.windowBackground

    onClosing: (close) => {
        close.accepted = false
        root.hide()
    }

    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        enabled: root.visible
        onActivated: root.hide()
    }

    // The main window gets the keyboard back when this one goes.
    onVisibleChanged: {
        if (!visible && root.transientParent)
            root.transientParent.requestActivate()
    }
}
