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

    // How many of the bar's menus are open (one closing as the next opens).
    property int openMenus: 0

    Binding {
        target: root.actions
        property: "menuOpen"
        value: root.openMenus > 0
    }

    function settleAfterMenuClosed() {
        root.windowModel.leaveMenuBarIfClosed(root)
    }

    // The bar's menu open now (not one still closing), and its index.
    function openMenuIndex(): int {
        for (let i = 0; i < root.count; ++i) {
            if (root.menuAt(i).opened)
                return i
        }
        return -1
    }

    // The menu the keys act on: the open submenu of the open menu, or that menu.
    function keyMenu(): MainMenuPopup {
        const index = root.openMenuIndex()
        if (index < 0)
            return null
        const menu = root.menuAt(index) as MainMenuPopup
        const sub = menu.openSubMenu() as MainMenuPopup
        return sub ? sub : menu
    }

    // Left and Right in an open menu: Right opens the highlighted submenu, Left
    // closes an open one; otherwise the previous or next menu of the bar opens in
    // its place, as a click on its title would open it.
    function stepMenus(step: int) {
        const index = root.openMenuIndex()
        if (index < 0)
            return
        const menu = root.menuAt(index) as MainMenuPopup
        const sub = menu.openSubMenu()
        if (sub) {
            if (step < 0)
                sub.close()
            return
        }
        const current = menu.choosable(menu.currentIndex)
        if (step > 0 && current && current.subMenu) {
            current.triggered()
            return
        }
        const title = root.itemAt((index + step + root.count) % root.count) as MenuBarItem
        title.triggered()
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
            menu.aboutToShow.connect(() => ++root.openMenus)
            menu.closed.connect(() => {
                root.openMenus = Math.max(0, root.openMenus - 1)
                Qt.callLater(root.settleAfterMenuClosed)
            })
        }
    }

    // F10 opens the first menu, as on other desktops.
    Shortcut {
        sequence: "F10"
        context: Qt.ApplicationShortcut
        enabled: !root.nativeMenus && root.count > 0
        onActivated: root.menuAt(0).open()
    }

    // While a menu is open the keys are its (the playhead's and the other
    // shortcuts wait): the arrows, Return and Escape go to the open menu, whoever
    // has the focus.
    Shortcut {
        sequence: "Left"
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.stepMenus(-1)
    }
    Shortcut {
        sequence: "Right"
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.stepMenus(1)
    }
    Shortcut {
        sequence: "Up"
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.keyMenu()?.highlightNext(-1)
    }
    Shortcut {
        sequence: "Down"
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.keyMenu()?.highlightNext(1)
    }
    Shortcut {
        sequences: ["Return", "Enter", "Space"]
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.keyMenu()?.chooseHighlighted()
    }
    Shortcut {
        sequence: "Escape"
        context: Qt.ApplicationShortcut
        enabled: root.actions.menuOpen
        onActivated: root.keyMenu()?.close()
    }

    // The keys a keyboard user reaches for first, beside the menu's own.
    Shortcut {
        sequence: "Home"
        enabled: !root.actions.menuOpen
        onActivated: root.actions.trigger("control.seek-start")
    }
    Shortcut {
        sequence: "End"
        enabled: !root.actions.menuOpen
        onActivated: root.actions.trigger("control.seek-end")
    }

    background: Rectangle {
        implicitHeight: 28
        color: Theme.recessedBackground
    }
}
