// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Qt.labs.platform as Platform
import Marnic.ViewModels

// One command of the menu bar's model in macOS's own menu bar. Preferences,
// About and Quit move to the application menu there.
Platform.MenuItem {
    required property ActionItem command

    text: command.text
    shortcut: command.shortcut
    enabled: command.enabled
    role: command.actionId === "edit.preferences" ? Platform.MenuItem.PreferencesRole
        : command.actionId === "help.about" ? Platform.MenuItem.AboutRole
        : command.actionId === "file.quit" ? Platform.MenuItem.QuitRole
        : Platform.MenuItem.TextHeuristicRole
    onTriggered: command.trigger()
}
