// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A one-pixel black line along one side of its parent, e.g. between the header,
// the tracks area and the footer.
Rectangle {
    id: root

    enum Side { TOP, LEFT, BOTTOM, RIGHT }

    property int side: Separator.BOTTOM
    readonly property bool horizontal: side === Separator.TOP || side === Separator.BOTTOM

    x: side === Separator.RIGHT ? parent.width - 1 : 0
    y: side === Separator.BOTTOM ? parent.height - 1 : 0
    width: horizontal ? parent.width : 1
    height: horizontal ? 1 : parent.height
    color: Theme.separator
}
