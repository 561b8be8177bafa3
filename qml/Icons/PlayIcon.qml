// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The play sign: a triangle pointing right.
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
        ctx.beginPath()
        ctx.moveTo(0, 0)
        ctx.lineTo(width, height / 2)
        ctx.lineTo(0, height)
        ctx.closePath()
        ctx.fill()
    }
}
