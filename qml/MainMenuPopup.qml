// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import "Controls"

// One menu of the menu bar, in the window's dark colours; a submenu's entry
// looks like the other items. The bar hands it the keys while it is open.
Menu {
    id: root

    // The item at `index` when it can be chosen: enabled, and no separator.
    function choosable(index: int): MenuItem {
        const item = root.itemAt(index) as MenuItem
        return item && item.enabled ? item : null
    }

    // Moves the highlight `step` items on, past separators and disabled items.
    function highlightNext(step: int) {
        const count = root.count
        let index = root.currentIndex
        for (let tried = 0; tried < count; ++tried) {
            index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count
            if (root.choosable(index)) {
                root.currentIndex = index
                return
            }
        }
    }

    // The highlighted item, chosen as a click chooses it (a submenu opens).
    function chooseHighlighted() {
        const item = root.choosable(root.currentIndex)
        if (item)
            item.triggered()
    }

    // The submenu open under this menu, if any.
    function openSubMenu(): Menu {
        for (let i = 0; i < root.count; ++i) {
            const item = root.itemAt(i) as MenuItem
            if (item && item.subMenu && item.subMenu.visible)
                return item.subMenu
        }
        return null
    }

    delegate: MainMenuItem {}

    background: Rectangle {
        implicitWidth: 260
        color: Theme.recessedBackground
        border.color: "#000000"
    }
}
