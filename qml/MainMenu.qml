// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import Marnic.Views
import "Controls"
import "Links.js" as Links

// The menu bar at the top of the main window. Each item's shortcut works
// wherever the focus is; items that change the project are off while recording.
MenuBar {
    id: root

    required property MainWindowViewModel windowModel
    required property TrackListViewModel trackList

    readonly property bool notRecording: !Project.isRecording
    readonly property bool canCopy: (Project.selectionRegionOn || Project.hasSelectedClips)
                                    && notRecording

    // macOS shows the menus in its own bar (MainMenuNative), which raises the
    // signals below; the in-window bar then stays hidden and its shortcuts off.
    readonly property bool nativeMenus: Qt.platform.os === "osx"
    readonly property alias recentFiles: recentFiles

    function copy() {
        if (Project.selectionRegionOn)
            Project.selectionRegionCopied()
        else
            Project.copySelectedClips()
    }
    function cut() {
        if (Project.selectionRegionOn)
            Project.selectionRegionCut()
        else
            Project.cutSelectedClips()
    }
    function deleteSelection() {
        if (Project.selectionRegionOn) {
            Project.selectionRegionDeleted()
        } else {
            Project.deleteAllSelectedClips()
            Project.deleteSelectedChapter()
        }
    }
    function openWebsite() {
        Project.openUrlInBrowser(Links.projectSite)
    }
    function openIssueTracker() {
        Project.openUrlInBrowser(Links.issueTracker)
    }

    signal newProjectRequested()
    signal openRequested()
    signal openUrlRequested(url fileUrl)
    signal saveRequested()
    signal saveAsRequested()
    signal importRequested()
    signal exportRequested()
    signal preferencesRequested()
    signal aboutRequested()
    signal quitRequested()
    signal zoomRequested(real steps)
    signal defaultZoomRequested()

    delegate: MenuBarItem {
        id: barItem
        // A desktop menu bar follows the pointer whatever the platform's style
        // hints say (the offscreen platform of the tests says no hover).
        hoverEnabled: true
        // The title's "&" marks the letter that opens the menu with Alt: shown
        // underlined, never as an ampersand.
        contentItem: Text {
            objectName: "menuTitle"
            text: barItem.text.replace(/&(.)/, "<u>$1</u>")
            textFormat: Text.StyledText
            color: Theme.lightText
            font.family: "Roboto"
        }
        background: Rectangle {
            color: barItem.highlighted ? Theme.buttonFace : "transparent"
        }
    }

    visible: !nativeMenus
    height: nativeMenus ? 0 : implicitHeight

    function settleAfterMenuClosed() {
        root.windowModel.leaveMenuBarIfClosed(root)
    }

    // Looked at once the closing is over, when a menu opened by hovering
    // another title is already showing.
    Component.onCompleted: {
        for (let i = 0; i < root.count; ++i)
            root.menuAt(i).closed.connect(() => Qt.callLater(root.settleAfterMenuClosed))
    }

    background: Rectangle {
        implicitHeight: 28
        color: Theme.recessedBackground
    }

    MainMenuPopup {
        objectName: "fileMenu"
        // Alt and the underlined letter open it.
        title: "&File"

        MainMenuItem {
            objectName: "newProjectItem"
            text: "New Project"
            shortcut: "Ctrl+N"
            onTriggered: root.newProjectRequested()
        }
        MainMenuItem {
            text: "Open…"
            shortcut: "Ctrl+O"
            onTriggered: root.openRequested()
        }
        MainMenuPopup {
            id: recentMenu
            title: "Open Recent"

            RecentFileListViewModel {
                id: recentFiles
                project: Project
            }

            MainMenuItem {
                text: "Reopen Last Project"
                shortcut: "Ctrl+Shift+O"
                enabled: recentFiles.count > 0
                onTriggered: root.openUrlRequested("file:" + recentFiles.getFirstEntry())
            }
            MainMenuSeparator {}
            RecentFileMenuItems {
                menu: recentMenu
                recentFiles: recentFiles
                onOpenRequested: fileUrl => root.openUrlRequested(fileUrl)
            }
            MainMenuSeparator {}
            MainMenuItem {
                text: "Clear"
                enabled: recentFiles.count > 0
                onTriggered: recentFiles.clearAllEntries()
            }
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Save"
            shortcut: "Ctrl+S"
            onTriggered: root.saveRequested()
        }
        MainMenuItem {
            text: "Save As…"
            shortcut: "Ctrl+Shift+S"
            onTriggered: root.saveAsRequested()
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "importItem"
            text: "Import…"
            shortcut: "Ctrl+I"
            enabled: root.notRecording
            onTriggered: root.importRequested()
        }
        MainMenuItem {
            objectName: "exportItem"
            text: "Export…"
            shortcut: "Ctrl+Shift+E"
            // One export at a time: the footer offers to cancel the one under way.
            enabled: root.notRecording && Project.exportProgress < 0
            onTriggered: root.exportRequested()
        }
        // Where the desktop has no application menu to quit from.
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "quitItem"
            text: "Quit"
            shortcut: "Ctrl+Q"
            onTriggered: root.quitRequested()
        }
    }

    MainMenuPopup {
        objectName: "editMenu"
        title: "&Edit"

        MainMenuItem {
            objectName: "undoItem"
            text: "Undo"
            shortcut: "Ctrl+Z"
            enabled: Project.canUndo && root.notRecording
            onTriggered: Project.undo()
        }
        MainMenuItem {
            text: "Redo"
            shortcut: "Ctrl+Shift+Z"
            enabled: Project.canRedo && root.notRecording
            onTriggered: Project.redo()
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Copy"
            shortcut: "Ctrl+C"
            enabled: root.canCopy
            onTriggered: root.copy()
        }
        MainMenuItem {
            text: "Cut"
            shortcut: "Ctrl+X"
            enabled: root.canCopy
            onTriggered: root.cut()
        }
        MainMenuItem {
            text: "Paste"
            shortcut: "Ctrl+V"
            enabled: Project.canPaste && root.notRecording
            onTriggered: Project.pasteSelectedClips()
        }
        MainMenuItem {
            text: "Delete"
            shortcut: "Backspace"
            enabled: root.canCopy
            onTriggered: root.deleteSelection()
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "preferencesItem"
            text: "Preferences"
            shortcut: "Ctrl+,"
            onTriggered: root.preferencesRequested()
        }
    }

    MainMenuPopup {
        objectName: "clipsMenu"
        title: "C&lips"

        MainMenuItem {
            objectName: "selectAllItem"
            text: "Select All"
            shortcut: "Ctrl+A"
            enabled: root.notRecording
            onTriggered: Project.allClipsSelected()
        }
        MainMenuItem {
            text: "Select All From Playhead"
            shortcut: "Ctrl+Shift+A"
            enabled: root.notRecording
            onTriggered: root.windowModel.selectClipsFromPlayhead(root.trackList)
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Split Selected at Playhead"
            shortcut: "Ctrl+T"
            enabled: root.notRecording
            onTriggered: Project.selectedClipsCutAtPlayhead(true)
        }
        MainMenuItem {
            text: "Split All at Playhead"
            shortcut: "Ctrl+Shift+T"
            enabled: root.notRecording
            onTriggered: Project.selectedClipsCutAtPlayhead(false)
        }
    }

    MainMenuPopup {
        objectName: "controlMenu"
        title: "&Control"

        MainMenuItem {
            objectName: "playItem"
            text: Project.isPlaying ? "Stop" : "Play"
            shortcut: "Space"
            onTriggered: root.windowModel.togglePlayback()
        }
        MainMenuItem {
            objectName: "recordItem"
            text: Project.isRecording ? "Stop Recording" : "Start Recording"
            shortcut: "Ctrl+R"
            onTriggered: root.windowModel.toggleRecording()
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "seekToStartItem"
            text: "Seek to Start"
            shortcut: "Ctrl+Shift+["
            enabled: root.notRecording
            onTriggered: Project.seekToStart()
        }
        MainMenuItem {
            text: "Seek to End"
            shortcut: "Ctrl+Shift+]"
            enabled: root.notRecording
            onTriggered: Project.seekToEnd()
        }
        MainMenuSeparator {}
        MainMenuItem {
            objectName: "backItem"
            text: "Back 1 Second"
            shortcut: "Left"
            enabled: root.notRecording
            onTriggered: Project.nudgePlayhead(-1)
        }
        MainMenuItem {
            text: "Forward 1 Second"
            shortcut: "Right"
            enabled: root.notRecording
            onTriggered: Project.nudgePlayhead(1)
        }
        MainMenuItem {
            text: "Back 10 Seconds"
            shortcut: "Shift+Left"
            enabled: root.notRecording
            onTriggered: Project.nudgePlayhead(-10)
        }
        MainMenuItem {
            text: "Forward 10 Seconds"
            shortcut: "Shift+Right"
            enabled: root.notRecording
            onTriggered: Project.nudgePlayhead(10)
        }
    }

    // F10 opens the first menu, as on other desktops.
    Shortcut {
        sequence: "F10"
        context: Qt.ApplicationShortcut
        enabled: !root.nativeMenus && root.count > 0
        onActivated: root.menuAt(0).open()
    }

    // The keys a keyboard user reaches for first, beside the menu's own.
    Shortcut {
        sequence: "Home"
        enabled: root.notRecording
        onActivated: Project.seekToStart()
    }
    Shortcut {
        sequence: "End"
        enabled: root.notRecording
        onActivated: Project.seekToEnd()
    }

    MainMenuPopup {
        objectName: "viewMenu"
        title: "&View"

        MainMenuItem {
            text: "Zoom In"
            shortcut: "Ctrl+="
            onTriggered: root.zoomRequested(0.5)
        }
        MainMenuItem {
            text: "Zoom Out"
            shortcut: "Ctrl+-"
            onTriggered: root.zoomRequested(-0.5)
        }
        MainMenuItem {
            text: "Default Zoom Level"
            shortcut: "Ctrl+0"
            onTriggered: root.defaultZoomRequested()
        }
    }

    MainMenuPopup {
        objectName: "helpMenu"
        title: "&Help"

        MainMenuItem {
            text: "About"
            onTriggered: root.aboutRequested()
        }
        MainMenuSeparator {}
        MainMenuItem {
            text: "Morvane Website"
            onTriggered: root.openWebsite()
        }
        MainMenuItem {
            text: "Report a Problem"
            onTriggered: root.openIssueTracker()
        }
    }
}
