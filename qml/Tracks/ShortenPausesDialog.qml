// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import "../Controls"
import "../Fonts"

// Shorten Pauses: the three settings and, before anything changes, what they
// would do. Opening measures the mix (the whole show or the time region);
// Shorten cuts the pauses in one undo step, Escape or Cancel leaves the show as
// it was.
Popup {
    id: root

    required property PauseViewModel pauses

    function openFor(inRegion: bool, from: real, to: real) {
        root.pauses.measure(inRegion, from, to)
        root.open()
        root.forceActiveFocus()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: 470
    height: 250
    modal: true
    focus: true
    padding: 16
    closePolicy: Popup.CloseOnEscape
    onClosed: root.pauses.cancel()

    background: Rectangle {
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.frameBorder
    }

    Column {
        spacing: 8
        width: parent.width

        Text {
            text: "Shorten Pauses"
            color: Theme.lightText
            font.family: Fonts.robotoBold.font.family
            font.weight: Font.Bold
            font.pointSize: Fonts.portableFontPointSize(13)
        }
        Text {
            text: root.pauses.scopeText
            color: Theme.secondaryText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        PauseSettingRow {
            objectName: "pauseThreshold"
            label: "Quieter than"
            valueText: root.pauses.thresholdText
            from: root.pauses.lowestThresholdDb
            to: root.pauses.highestThresholdDb
            stepSize: 1
            value: root.pauses.thresholdDb
            defaultValue: root.pauses.defaultThresholdDb
            onMoved: value => root.pauses.thresholdDb = value
        }
        PauseSettingRow {
            objectName: "pauseMinimum"
            label: "For longer than"
            valueText: root.pauses.minText
            from: root.pauses.shortestMinSeconds
            to: root.pauses.longestMinSeconds
            value: root.pauses.minSeconds
            defaultValue: root.pauses.defaultMinSeconds
            onMoved: value => root.pauses.minSeconds = value
        }
        PauseSettingRow {
            objectName: "pauseTarget"
            label: "Shorten each to"
            valueText: root.pauses.targetText
            from: 0
            to: root.pauses.minSeconds
            value: root.pauses.targetSeconds
            defaultValue: Math.min(root.pauses.defaultTargetSeconds, root.pauses.minSeconds)
            onMoved: value => root.pauses.targetSeconds = value
        }
        Text {
            objectName: "pausePreview"
            width: parent.width
            elide: Text.ElideRight
            text: root.pauses.preview
            color: Theme.lightText
            font.family: Fonts.robotoBold.font.family
            font.weight: Font.Bold
            font.pointSize: Fonts.portableFontPointSize(12)
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 12

        KestoButton {
            objectName: "pauseCancel"
            width: 80
            height: 28
            content: Text {
                text: "Cancel"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(12)
            }
            onMouseUp: root.close()
        }
        KestoButton {
            objectName: "pauseShorten"
            width: 80
            height: 28
            disabled: !root.pauses.canApply
            backgroundColor: Theme.activePlay
            content: Text {
                text: "Shorten"
                color: Theme.lightText
                font.family: Fonts.roboto.font.family
                font.pointSize: Fonts.portableFontPointSize(12)
            }
            onMouseUp: {
                if (root.pauses.canApply && root.pauses.apply())
                    root.close()
            }
        }
    }
}
