// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import "Controls"

// The menu bar at the top of the main window, made from the menu bar's model:
// the menus, their items and each item's shortcut, which works wherever the
// focus is while the item is enabled.
MenuBar {
    id: root

    required property MenuBarViewModel actions
    required property MainWindowViewModel windowModel
    required property RecentFileListViewModel recentFiles

    // macOS shows the menus in its own bar (MainMenuNative); the in-window bar then
    // stays hidden and its shortcuts off.
    readonly property bool nativeMenus: Qt.platform.os === "osx"

    delegate: MenuBarItem {
        id: barItem
        // A desktop menu bar follows the pointer whatever the platform's style
        // hints say (the offscreen platform of the tests says no hover).
        hoverEnabled: true
        // The title's "&" marks the letter that opens the menu with Alt: shown
        // underlined, never as an ampersand.
        contentItem: Text {
            objectName: "menuTitle"
            text: barItem.text.replace(/&(.)/, "<u>$1</u>")
            textFormat: Text.StyledText
            color: Theme.lightText
            font.family: "Roboto"
        }
        background: Rectangle {
            color: barItem.highlighted ? Theme.buttonFace : "transparent"
        }
    }

    visible: !nativeMenus
    height: nativeMenus ? 0 : implicitHeight

    function settleAfterMenuClosed() {
        root.windowModel.leaveMenuBarIfClosed(root)
    }

    Component {
        id: menuComponent
        MainMenuPopup {}
    }
    Component {
        id: itemComponent
        ActionMenuItem {}
    }
    Component {
        id: separatorComponent
        MainMenuSeparator {}
    }
    Component {
        id: recentComponent
        RecentProjectsMenu {}
    }

    // Each menu as the table lays it out. Closing one is looked at once the
    // closing is over, when a menu opened by hovering another title already shows.
    Component.onCompleted: {
        for (const section of root.actions.menus) {
            const menu = menuComponent.createObject(root, {
                title: section.title,
                objectName: section.menuId + "Menu"
            })
            for (const entry of section.entries) {
                if (entry.separator) {
                    menu.addItem(separatorComponent.createObject(root))
                } else if (entry.recentProjects) {
                    menu.addMenu(recentComponent.createObject(root, {
                        actions: root.actions,
                        recentFiles: root.recentFiles
                    }))
                } else {
                    menu.addItem(itemComponent.createObject(root, { command: entry }))
                }
            }
            root.addMenu(menu)
            menu.closed.connect(() => Qt.callLater(root.settleAfterMenuClosed))
        }
    }

    // F10 opens the first menu, as on other desktops.
    Shortcut {
        sequence: "F10"
        context: Qt.ApplicationShortcut
        enabled: !root.nativeMenus && root.count > 0
        onActivated: root.menuAt(0).open()
    }

    // The keys a keyboard user reaches for first, beside the menu's own.
    Shortcut {
        sequence: "Home"
        onActivated: root.actions.trigger("control.seek-start")
    }
    Shortcut {
        sequence: "End"
        onActivated: root.actions.trigger("control.seek-end")
    }

    background: Rectangle {
        implicitHeight: 28
        color: Theme.recessedBackground
    }
}
