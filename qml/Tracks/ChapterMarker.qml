// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import ".."
import "../Controls"
import "../Fonts"

// One chapter on the chapter track: a flag whose staff stands at the chapter's
// time and whose label, ending in a triangle pointing right, shows the title.
// Pressing selects it; dragging moves it with no threshold, never before 0, and
// the model changes only on release. While it is dragged or held, the tracks
// area draws a guide line through the lanes at its position.
Item {
    id: root

    required property ChapterViewModel chapter
    required property ChapterListViewModel chapterList
    required property ChapterTrackViewModel chapterTrack
    required property real pixelsPerSecond

    readonly property bool editing: renaming.active
    // In content coordinates, like the lanes': where the marker is drawn.
    readonly property real position: gesture.active ? gesture.x : root.chapter.startAt * root.pixelsPerSecond
    readonly property color flagColor: root.chapter.isSelected ? Theme.accentGreen : Theme.buttonFace
    readonly property color textColor: root.chapter.isSelected ? Theme.recessedBackground : Theme.lightText
    // The label ends before the next chapter's flag; the title is elided to fit
    // and shown whole in a tooltip.
    readonly property real nextStart: {
        root.chapterList.layoutRevision  // follows the other chapters
        return root.chapterList.nextChapterStart(root.chapter.chapterId)
    }
    readonly property real room: nextStart < 0 ? Infinity
                                               : (nextStart - root.chapter.startAt) * root.pixelsPerSecond
                                                 - triangle.width - 2

    function startRenaming() {
        renaming.active = true
        titleEditor.text = root.chapter.title
        titleEditor.selectAll()
        titleEditor.forceActiveFocus()
    }

    // Escape: the title stays as it was ("Untitled Chapter" for a new chapter).
    function cancelRenaming() {
        renaming.active = false
        root.forceActiveFocus()
    }

    function finishRenaming() {
        if (!renaming.active)
            return
        renaming.active = false
        // This may delete the chapter, and this marker with it: nothing after it.
        root.chapterTrack.finishRenaming(root.chapter.chapterId, titleEditor.text)
    }

    function reportGuide(released: bool) {
        Timeline.placeGuide(gesture.x, !released)
    }

    function endGesture() {
        if (!gesture.active)
            return
        const moved = gesture.moved
        const guideShown = gesture.moved || gesture.held
        gesture.active = false
        gesture.moved = false
        gesture.held = false
        if (moved)
            root.chapterList.shiftChapter(root.chapter.chapterId, gesture.x / root.pixelsPerSecond)
        if (guideShown)
            reportGuide(true)
    }

    // A chapter just added is named by typing at once.
    Component.onCompleted: {
        if (root.chapterList.takeChapterToRename(root.chapter.chapterId))
            root.startRenaming()
    }

    x: root.position
    z: root.chapter.isSelected ? 1 : 0
    width: label.width + triangle.width
    objectName: "chapterMarker"

    // Gesture state: the model is only changed when the drag ends.
    QtObject {
        id: gesture

        property bool active: false
        property bool moved: false
        property bool held: false
        property real pressSceneX: 0
        property real originX: 0
        property real x: 0
    }

    QtObject {
        id: renaming

        property bool active: false
    }

    Rectangle {
        id: staff

        width: 1
        height: root.height
        color: root.flagColor
    }

    Rectangle {
        id: label

        height: 18
        width: root.editing ? Math.max(titleText.implicitWidth, titleEditor.contentWidth + 24) + 10
                            : Math.max(Math.min(titleText.implicitWidth + 10, root.room), 10)
        color: root.flagColor

        Text {
            id: titleText
            objectName: "titleText"

            x: 5
            width: parent.width - 10
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.editing
            elide: Text.ElideRight
            text: root.chapter.title
            color: root.textColor
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }

        TextInput {
            id: titleEditor
            objectName: "titleEditor"

            x: 5
            width: parent.width - 10
            anchors.verticalCenter: parent.verticalCenter
            visible: root.editing
            color: root.textColor
            selectionColor: Theme.recessedBackground
            selectedTextColor: Theme.lightText
            font: titleText.font
            clip: true

            // Return, Enter and a click elsewhere keep the new title; Escape keeps
            // the old one.
            onEditingFinished: root.finishRenaming()
            Keys.onEscapePressed: root.cancelRenaming()
        }
    }

    // A square turned by 45 degrees, cut in half along the label's right edge.
    Item {
        id: triangle

        anchors.left: label.right
        width: label.height / 2
        height: label.height
        clip: true

        Rectangle {
            width: label.height / Math.SQRT2
            height: width
            rotation: 45
            x: -width / 2
            anchors.verticalCenter: parent.verticalCenter
            color: root.flagColor
        }
    }

    MouseArea {
        id: pointer

        width: root.width
        height: label.height
        enabled: !root.editing
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // Takes the hover from the track below, whose tooltip is about empty space.
        hoverEnabled: true
        cursorShape: Qt.SizeHorCursor

        onPressed: (mouse) => {
            // Control-click on a label is the track's: a chapter there, as on
            // empty space; a plain click selects this one.
            if (mouse.button === Qt.LeftButton && (mouse.modifiers & Qt.ControlModifier)) {
                mouse.accepted = false
                return
            }
            root.chapterList.selectChapter(root.chapter.chapterId)
            if (mouse.button !== Qt.LeftButton)
                return
            // The marker moves under the pointer: distances are taken in the scene.
            gesture.pressSceneX = mapToItem(null, mouse.x, mouse.y).x
            gesture.originX = root.chapter.startAt * root.pixelsPerSecond
            gesture.x = gesture.originX
            gesture.moved = false
            gesture.held = false
            gesture.active = true
        }
        onPositionChanged: (mouse) => {
            if (!gesture.active)
                return
            const sceneX = mapToItem(null, mouse.x, mouse.y).x
            gesture.x = Math.max(0, gesture.originX + sceneX - gesture.pressSceneX)
            gesture.moved = true
            root.reportGuide(false)
        }
        onPressAndHold: {
            if (!gesture.active)
                return
            gesture.held = true
            root.reportGuide(false)
        }
        onReleased: root.endGesture()
        // A drag taken away (e.g. by a window that opens) still ends where it was.
        onCanceled: root.endGesture()
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                chapterMenu.popup()
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                root.startRenaming()
        }
    }

    BorderedToolTip {
        objectName: "titleToolTip"
        visible: pointer.containsMouse && titleText.truncated && !gesture.active
        y: label.height + 4
        text: root.chapter.title
    }

    MainMenuPopup {
        id: chapterMenu
        objectName: "chapterMenu"

        property bool renameChosen: false

        // The editor takes the focus only once the menu has given it back.
        onClosed: {
            if (!renameChosen)
                return
            renameChosen = false
            root.startRenaming()
        }

        MainMenuItem {
            objectName: "renameChapterItem"
            text: "Rename Chapter"
            onTriggered: chapterMenu.renameChosen = true
        }
        MainMenuItem {
            objectName: "deleteChapterItem"
            text: "Delete Chapter"
            onTriggered: root.chapterList.deleteChapter(root.chapter.chapterId)
        }
    }
}
