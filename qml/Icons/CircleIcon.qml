// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The record sign: a filled circle.
Canvas {
    id: root

    property color fillColor: "#ff6e6e"

    implicitWidth: 14
    implicitHeight: 14
    onFillColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = root.fillColor
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
        ctx.fill()
    }
}
