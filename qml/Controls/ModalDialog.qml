// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import "../Fonts"

// A frameless, application-modal question with up to three answers. A button
// whose text is empty is hidden; each button closes the dialog before it reports,
// so a handler may open the dialog again with new texts.
Window {
    id: root

    property string message: ""
    property string confirmText: ""
    property string cancelText: ""
    property string abortText: ""

    signal confirmed()
    signal cancelled()
    signal aborted()

    // Escape takes the answer that changes nothing: "Cancel" where there is one
    // (abortText), else the dialog just closes with no answer given. It never
    // picks an answer that throws work away.
    function dismiss() {
        root.close()
        if (root.abortText !== "")
            root.aborted()
    }

    // The window it was opened over gets the keyboard back: Alt and a menu's
    // letter work at once, with or without a window manager.
    onVisibleChanged: {
        if (!visible && root.transientParent)
            root.transientParent.requestActivate()
    }

    readonly property int dialogWidth: 420
    // Tall enough for the whole message: a long project name in it must not cut
    // the question off.
    readonly property int dialogHeight: Math.max(200, Math.ceil(46 + 16 + body.implicitHeight + 16 + 28 + 16))

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    width: dialogWidth
    height: dialogHeight
    minimumWidth: dialogWidth
    maximumWidth: dialogWidth
    minimumHeight: dialogHeight
    maximumHeight: dialogHeight
    color: Theme.windowBackground

    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: root.dismiss()
    }

    FontMetrics {
        id: buttonFont
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(12)
    }

    function buttonWidth(text: string): real {
        return Math.max(80, buttonFont.advanceWidth(text) + 24)
    }

    // Its edge: the body has the colour of the main window's empty area, where a
    // dialog without one would seem to have no bottom.
    Rectangle {
        anchors.fill: parent
        z: 1
        color: "transparent"
        border.width: 1
        border.color: Theme.frameBorder
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 46
        color: Theme.recessedBackground

        Text {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: root.title
            color: Theme.lightText
            font.family: Fonts.robotoBold.font.family
            font.weight: Font.Bold
            font.pointSize: Fonts.portableFontPointSize(13)
        }

        // Without a frame, the title bar is where the dialog is moved from.
        DragHandler {
            target: null
            onActiveChanged: {
                if (active)
                    root.startSystemMove()
            }
        }

        Separator {
            side: Separator.BOTTOM
        }
    }

    Text {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        text: root.message
        wrapMode: Text.Wrap
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(12)
    }

    Item {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 28

        KestoButton {
            objectName: "cancelButton"
            anchors.left: parent.left
            visible: root.cancelText !== ""
            width: root.buttonWidth(root.cancelText)
            content: Text {
                text: root.cancelText
                color: Theme.lightText
                font: buttonFont.font
            }
            onMouseUp: {
                root.close()
                root.cancelled()
            }
        }

        KestoButton {
            objectName: "abortButton"
            anchors.right: confirmButton.visible ? confirmButton.left : parent.right
            anchors.rightMargin: confirmButton.visible ? 12 : 0
            visible: root.abortText !== ""
            width: root.buttonWidth(root.abortText)
            content: Text {
                text: root.abortText
                color: Theme.lightText
                font: buttonFont.font
            }
            onMouseUp: {
                root.close()
                root.aborted()
            }
        }

        KestoButton {
            id: confirmButton
            objectName: "confirmButton"
            anchors.right: parent.right
            visible: root.confirmText !== ""
            width: root.buttonWidth(root.confirmText)
            backgroundColor: Theme.activePlay
            content: Text {
                text: root.confirmText
                color: Theme.lightText
                font: buttonFont.font
            }
            onMouseUp: {
                root.close()
                root.confirmed()
            }
        }
    }
}
