// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The plus sign: two crossing bars.
Canvas {
    id: root

    property color fillColor: "#e5e4eb"

    implicitWidth: 12
    implicitHeight: 12
    onFillColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = root.fillColor
        const bar = Math.max(2, Math.round(Math.min(width, height) / 6))
        ctx.fillRect(0, (height - bar) / 2, width, bar)
        ctx.fillRect((width - bar) / 2, 0, bar, height)
    }
}
