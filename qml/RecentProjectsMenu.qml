// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels

// "Open Recent": reopening the last project, one item per recent project, and
// clearing the list.
MainMenuPopup {
    id: root

    required property MenuBarViewModel actions
    required property RecentFileListViewModel recentFiles

    title: "Open Recent"

    ActionMenuItem {
        command: root.actions.action("file.reopen-last")
    }
    MainMenuSeparator {}
    RecentFileMenuItems {
        menu: root
        recentFiles: root.recentFiles
        onOpenRequested: fileUrl => root.actions.chooseRecentProject(fileUrl)
    }
    MainMenuSeparator {}
    ActionMenuItem {
        command: root.actions.action("file.clear-recent")
    }
}
