pragma ComponentBehavior: Bound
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

    readonly property int dialogWidth: 420
    readonly property int dialogHeight: 200

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    width: dialogWidth
    height: dialogHeight
    minimumWidth: dialogWidth
    maximumWidth: dialogWidth
    minimumHeight: dialogHeight
    maximumHeight: dialogHeight
    color: Theme.windowBackground

    component DialogButton: KestoButton {
        id: button

        required property string text

        visible: text !== ""
        width: Math.max(80, metrics.advanceWidth + 24)
        content: Text {
            text: button.text
            color: Theme.lightText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(12)
        }

        TextMetrics {
            id: metrics
            text: button.text
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(12)
        }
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
        anchors.top: titleBar.bottom
        anchors.bottom: buttons.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        text: root.message
        wrapMode: Text.Wrap
        elide: Text.ElideRight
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

        DialogButton {
            objectName: "cancelButton"
            anchors.left: parent.left
            text: root.cancelText
            onMouseUp: {
                root.close()
                root.cancelled()
            }
        }

        DialogButton {
            objectName: "abortButton"
            anchors.right: confirmButton.visible ? confirmButton.left : parent.right
            anchors.rightMargin: confirmButton.visible ? 12 : 0
            text: root.abortText
            onMouseUp: {
                root.close()
                root.aborted()
            }
        }

        DialogButton {
            id: confirmButton
            objectName: "confirmButton"
            anchors.right: parent.right
            text: root.confirmText
            backgroundColor: Theme.activePlay
            onMouseUp: {
                root.close()
                root.confirmed()
            }
        }
    }
}
