// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQuick
import Marnic.ViewModels
import Marnic.Views
import ".."
import "../Controls"

// The chapter track at the top of the header bar. It scrolls with the lanes and
// works in their content coordinates: a time t is at x = t × pixelsPerSecond.
// Control-click (Command-click on macOS) adds a chapter there, on empty space or
// on a chapter's label; a plain click on empty space deselects the chapter; a
// right click offers to add one.
Item {
    id: root

    required property real pixelsPerSecond

    implicitHeight: 39

    ChapterListViewModel {
        id: chapters
        objectName: "chapterList"

        project: Project
    }

    ChapterTrackViewModel {
        id: trackModel

        chapterList: chapters
    }

    MouseArea {
        id: emptySpace

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true

        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                trackMenu.clickedTime = mouse.x / root.pixelsPerSecond
                trackMenu.popup()
            } else if (mouse.modifiers & Qt.ControlModifier) {
                chapters.addChapterAt(mouse.x / root.pixelsPerSecond)
            } else {
                chapters.deselectChapter()
            }
        }
        // The hint waits for the pointer to rest and goes as soon as it moves.
        onPositionChanged: {
            hint.close()
            hintDelay.restart()
        }
        onPressed: {
            hint.close()
            hintDelay.stop()
            // Ends a rename in progress, as any click outside its field does.
            root.forceActiveFocus()
        }
        onExited: {
            hint.close()
            hintDelay.stop()
        }
    }

    Timer {
        id: hintDelay

        interval: 800
        onTriggered: {
            if (emptySpace.containsMouse && !emptySpace.pressed)
                hint.open()
        }
    }

    BorderedToolTip {
        id: hint
        objectName: "chapterTrackHint"

        x: emptySpace.mouseX
        y: root.height
        delay: 0
        text: "The Chapter Track\nAdd chapters by [" + ViewContext.platformSpecificKeyName("Ctrl") + "+Click]."
    }

    Repeater {
        model: chapters

        delegate: ChapterMarker {
            height: root.height
            chapterList: chapters
            chapterTrack: trackModel
            pixelsPerSecond: root.pixelsPerSecond
        }
    }

    MainMenuPopup {
        id: trackMenu
        objectName: "chapterTrackMenu"

        property real clickedTime: 0

        MainMenuItem {
            objectName: "addChapterItem"
            text: "Add Chapter"
            onTriggered: chapters.addChapterAt(trackMenu.clickedTime)
        }
    }
}
