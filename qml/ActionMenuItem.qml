// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels

// A menu item that shows and runs one command of the menu bar's model: its text,
// shortcut and enabled state come from the action table.
MainMenuItem {
    required property ActionItem command

    objectName: command.actionId
    text: command.text
    shortcut: command.shortcut
    enabled: command.enabled
    shortcutEnabled: command.shortcutEnabled
    onTriggered: command.trigger()
}
