// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQml.Models
import QtQuick
import Qt.labs.platform as Platform
import Marnic.ViewModels

// The menus in macOS's own menu bar: the same items, rules and shortcuts as the
// in-window bar, whose signals they raise. Preferences and About move to the
// application menu there, which also holds Quit.
Platform.MenuBar {
    id: root

    required property MainMenu menu

    Platform.Menu {
        title: "File"

        Platform.MenuItem {
            text: "New Project"
            shortcut: "Ctrl+N"
            onTriggered: root.menu.newProjectRequested()
        }
        Platform.MenuItem {
            text: "Open…"
            shortcut: "Ctrl+O"
            onTriggered: root.menu.openRequested()
        }
        Platform.Menu {
            id: recentMenu
            title: "Open Recent"

            Platform.MenuItem {
                text: "Reopen Last Project"
                shortcut: "Ctrl+Shift+O"
                enabled: root.menu.recentFiles.count > 0
                onTriggered: root.menu.openUrlRequested("file:" + root.menu.recentFiles.getFirstEntry())
            }
            Platform.MenuSeparator {}
            Instantiator {
                model: root.menu.recentFiles
                delegate: Platform.MenuItem {
                    required property string recent_file
                    text: recent_file
                    onTriggered: root.menu.openUrlRequested("file:" + recent_file)
                }
                onObjectAdded: (index, object) => recentMenu.insertItem(index + 2, object)
                onObjectRemoved: (index, object) => recentMenu.removeItem(object)
            }
            Platform.MenuSeparator {}
            Platform.MenuItem {
                text: "Clear"
                enabled: root.menu.recentFiles.count > 0
                onTriggered: root.menu.recentFiles.clearAllEntries()
            }
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Save"
            shortcut: "Ctrl+S"
            onTriggered: root.menu.saveRequested()
        }
        Platform.MenuItem {
            text: "Save As…"
            shortcut: "Ctrl+Shift+S"
            onTriggered: root.menu.saveAsRequested()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Import…"
            shortcut: "Ctrl+I"
            enabled: root.menu.notRecording
            onTriggered: root.menu.importRequested()
        }
        Platform.MenuItem {
            text: "Export…"
            shortcut: "Ctrl+Shift+E"
            enabled: root.menu.notRecording && Project.exportProgress < 0
            onTriggered: root.menu.exportRequested()
        }
    }

    Platform.Menu {
        title: "Edit"

        Platform.MenuItem {
            text: "Undo"
            shortcut: "Ctrl+Z"
            enabled: Project.canUndo && root.menu.notRecording
            onTriggered: Project.undo()
        }
        Platform.MenuItem {
            text: "Redo"
            shortcut: "Ctrl+Shift+Z"
            enabled: Project.canRedo && root.menu.notRecording
            onTriggered: Project.redo()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Copy"
            shortcut: "Ctrl+C"
            enabled: root.menu.canCopy
            onTriggered: root.menu.copy()
        }
        Platform.MenuItem {
            text: "Cut"
            shortcut: "Ctrl+X"
            enabled: root.menu.canCopy
            onTriggered: root.menu.cut()
        }
        Platform.MenuItem {
            text: "Paste"
            shortcut: "Ctrl+V"
            enabled: Project.canPaste && root.menu.notRecording
            onTriggered: Project.pasteSelectedClips()
        }
        Platform.MenuItem {
            text: "Delete"
            shortcut: "Backspace"
            enabled: root.menu.canCopy
            onTriggered: root.menu.deleteSelection()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Preferences"
            shortcut: "Ctrl+,"
            role: Platform.MenuItem.PreferencesRole
            onTriggered: root.menu.preferencesRequested()
        }
    }

    Platform.Menu {
        title: "Clips"

        Platform.MenuItem {
            text: "Select All"
            shortcut: "Ctrl+A"
            enabled: root.menu.notRecording
            onTriggered: Project.allClipsSelected()
        }
        Platform.MenuItem {
            text: "Select All From Playhead"
            shortcut: "Ctrl+Shift+A"
            enabled: root.menu.notRecording
            onTriggered: root.menu.windowModel.selectClipsFromPlayhead(root.menu.trackList)
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Split Selected at Playhead"
            shortcut: "Ctrl+T"
            enabled: root.menu.notRecording
            onTriggered: Project.selectedClipsCutAtPlayhead(true)
        }
        Platform.MenuItem {
            text: "Split All at Playhead"
            shortcut: "Ctrl+Shift+T"
            enabled: root.menu.notRecording
            onTriggered: Project.selectedClipsCutAtPlayhead(false)
        }
    }

    Platform.Menu {
        title: "Control"

        Platform.MenuItem {
            text: Project.isPlaying ? "Stop" : "Play"
            shortcut: "Space"
            onTriggered: root.menu.windowModel.togglePlayback()
        }
        Platform.MenuItem {
            text: Project.isRecording ? "Stop Recording" : "Start Recording"
            shortcut: "Ctrl+R"
            onTriggered: root.menu.windowModel.toggleRecording()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Seek to Start"
            shortcut: "Ctrl+Shift+["
            enabled: root.menu.notRecording
            onTriggered: Project.seekToStart()
        }
        Platform.MenuItem {
            text: "Seek to End"
            shortcut: "Ctrl+Shift+]"
            enabled: root.menu.notRecording
            onTriggered: Project.seekToEnd()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Back 1 Second"
            shortcut: "Left"
            enabled: root.menu.notRecording
            onTriggered: Project.nudgePlayhead(-1)
        }
        Platform.MenuItem {
            text: "Forward 1 Second"
            shortcut: "Right"
            enabled: root.menu.notRecording
            onTriggered: Project.nudgePlayhead(1)
        }
        Platform.MenuItem {
            text: "Back 10 Seconds"
            shortcut: "Shift+Left"
            enabled: root.menu.notRecording
            onTriggered: Project.nudgePlayhead(-10)
        }
        Platform.MenuItem {
            text: "Forward 10 Seconds"
            shortcut: "Shift+Right"
            enabled: root.menu.notRecording
            onTriggered: Project.nudgePlayhead(10)
        }
    }

    Platform.Menu {
        title: "View"

        Platform.MenuItem {
            text: "Zoom In"
            shortcut: "Ctrl+="
            onTriggered: root.menu.zoomRequested(0.5)
        }
        Platform.MenuItem {
            text: "Zoom Out"
            shortcut: "Ctrl+-"
            onTriggered: root.menu.zoomRequested(-0.5)
        }
        Platform.MenuItem {
            text: "Default Zoom Level"
            shortcut: "Ctrl+0"
            onTriggered: root.menu.defaultZoomRequested()
        }
        Platform.MenuSeparator {}
    }

    Platform.Menu {
        title: "Help"

        Platform.MenuItem {
            text: "About"
            role: Platform.MenuItem.AboutRole
            onTriggered: root.menu.aboutRequested()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Morvane Website"
            onTriggered: root.menu.openWebsite()
        }
        Platform.MenuItem {
            text: "Report a Problem"
            onTriggered: root.menu.openIssueTracker()
        }
    }
}
