// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQml.Models
import QtQuick
import Qt.labs.platform as Platform
import Marnic.ViewModels

// The menus in macOS's own menu bar, made from the same model as the in-window
// bar: the same items, rules and shortcuts.
Platform.MenuBar {
    id: root

    required property MenuBarViewModel actions
    required property RecentFileListViewModel recentFiles

    Component {
        id: menuComponent
        Platform.Menu {}
    }
    Component {
        id: itemComponent
        NativeActionMenuItem {}
    }
    Component {
        id: separatorComponent
        Platform.MenuSeparator {}
    }
    Component {
        id: recentComponent
        Platform.Menu {
            id: recentMenu
            title: "Open Recent"

            NativeActionMenuItem {
                command: root.actions.action("file.reopen-last")
            }
            Platform.MenuSeparator {}
            Instantiator {
                model: root.recentFiles
                delegate: Platform.MenuItem {
                    required property string recent_file
                    text: recent_file
                    onTriggered: root.actions.chooseRecentProject("file:" + recent_file)
                }
                onObjectAdded: (index, object) => recentMenu.insertItem(index + 2, object)
                onObjectRemoved: (index, object) => recentMenu.removeItem(object)
            }
            Platform.MenuSeparator {}
            NativeActionMenuItem {
                command: root.actions.action("file.clear-recent")
            }
        }
    }

    Component.onCompleted: {
        for (const section of root.actions.menus) {
            const menu = menuComponent.createObject(root, { title: section.title.replace("&", "") })
            for (const entry of section.entries) {
                if (entry.separator)
                    menu.addItem(separatorComponent.createObject(menu))
                else if (entry.recentProjects)
                    menu.addMenu(recentComponent.createObject(menu))
                else
                    menu.addItem(itemComponent.createObject(menu, { command: entry }))
            }
            root.addMenu(menu)
        }
    }
}
