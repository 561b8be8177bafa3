// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels

// Stands in for the main window in the shell tests, built into a second copy of
// the application (app/main.cpp unchanged). The placeholder main window does
// nothing a test can see; this one opens the project that the command line or
// the desktop hands over, as the full window does, and logs each step on
// standard output so the tests can check what happened and in which order.
// With the argument probe-add-track it adds a track to the opened project,
// as a user's first edit, to leave the project with unsaved changes.
ApplicationWindow {
    id: window

    width: 640
    height: 400
    visible: true
    title: "Morvane"

    RecentFileListViewModel {
        id: recentFiles
        project: Project
    }

    TrackListViewModel {
        id: tracks
        project: Project
    }

    Connections {
        target: Project

        function onReceivedFileOpenEvent(url) {
            console.info("probe: file open event: " + url)
            const state = Project.loadProjectFrom(url)
            if (state !== ProjectFileIOState.Success) {
                console.info("probe: project load failed: " + state)
                return
            }
            console.info("probe: project loaded with " + tracks.numberOfTracks + " track(s)")
            if (Qt.application.arguments.indexOf("probe-add-track") >= 0) {
                tracks.addTrack(0)
                console.info("probe: track added, unsaved changes: " + Project.hasUnsavedChanges())
            }
        }
    }

    Component.onCompleted: console.info("probe: main window loaded")
}
