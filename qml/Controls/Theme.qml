// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The dark colour scheme, named by role, so that every control and window
// draws from one palette.
QtObject {
    readonly property color windowBackground: "#23212b"
    // Recessed fields, tooltips and dialog title bars.
    readonly property color recessedBackground: "#18171c"
    readonly property color buttonFace: "#33303f"
    // Messages, progress, levels and the drop highlight.
    readonly property color accentGreen: "#54cd7a"
    readonly property color activePlay: "#329a53"
    readonly property color recordRed: "#ff6e6e"
    readonly property color warningYellow: "#ffdd5c"
    readonly property color lightText: "#e5e4eb"
    readonly property color secondaryText: "#acaab3"
    readonly property color separator: "#000000"
    // The lit edge of recessed and two-tone lines.
    readonly property color highlightEdge: Qt.rgba(1, 1, 1, 0.08)
    readonly property color frameBorder: "#464352"
}
