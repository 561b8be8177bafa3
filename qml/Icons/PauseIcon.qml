// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The pause sign: two upright bars.
Canvas {
    id: root

    property color fillColor: "#e5e4eb"

    implicitWidth: 12
    implicitHeight: 14
    onFillColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = root.fillColor
        const bar = width * 0.36
        ctx.fillRect(0, 0, bar, height)
        ctx.fillRect(width - bar, 0, bar, height)
    }
}
