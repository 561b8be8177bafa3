// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import Marnic.Views
import "Controls"
import "Header"
import "Footer"
import "Tracks"
import "Links.js" as Links

// The main window: menus, header, the tracks area, footer; the dialogs and the
// secondary windows live as long as it does and are shown on demand.
ApplicationWindow {
    id: window

    // Set once the user settled unsaved changes, so the next close goes through.
    property bool closeConfirmed: false
    // What the save dialog's answer leads to: run once the file is chosen.
    property var afterSave: null
    // The export window's choices, handed to the export dialog.
    property string exportFormat: "MP3"
    property int exportSampleRate: 44100
    property int exportChannelCount: 1
    property int exportLoudnessTarget: 0
    property bool exportJsonChapters: false

    // Runs `action` at once, or once the unsaved-changes dialog is settled.
    function guard(action) {
        if (!Project.hasUnsavedChanges()) {
            action()
            return
        }
        windowModel.setCompletionAction(action)
        unsavedChangesDialog.showCentred()
    }

    // Saves to the project's file, or asks for one; `then` runs once the save
    // was accepted (whether or not it succeeded: a failure shows its own alert).
    function save(then) {
        if (String(Project.projectLoadPath) === "") {
            window.afterSave = then
            saveDialog.suggestedPath = windowModel.suggestedProjectPath()
            window.choose(saveDialog)
            return
        }
        Project.saveProjectTo(Project.projectLoadPath, false)
        if (then)
            then()
    }

    function saveAs() {
        window.afterSave = null
        saveDialog.suggestedPath = windowModel.suggestedProjectPath()
        window.choose(saveDialog)
    }

    function openUrl(fileUrl) {
        const state = Project.loadProjectFrom(fileUrl)
        if (!windowModel.isOpenSuccess(state))
            alertDialog.showAlert("Failed to Open Project", windowModel.openFailureMessage(state, fileUrl,
                                                                                           Project.lastOpenError()))
    }

    function openUrlGuarded(fileUrl) {
        window.guard(() => window.openUrl(fileUrl))
    }

    // Asks where the missing audio file `source` went.
    function locate(source) {
        locateDialog.source = source
        locateDialog.title = "Locate '" + ViewContext.getFileNameWithExtension(source) + "'"
        locateDialog.suggestedPath = windowModel.suggestedLocatePath(source)
        window.choose(locateDialog)
    }

    // Nothing stays drawn over a window or a dialog once it shows: the menus and
    // popups open in the main window close first.
    function showWindow(target) {
        ViewContext.closePopups(window)
        target.show()
        target.raise()
        target.requestActivate()
    }

    function choose(chooser) {
        ViewContext.closePopups(window)
        chooser.open()
    }

    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    color: Theme.windowBackground
    // "• show" while the project has changes its file does not.
    title: (Project.unsaved ? "• " : "") + (String(Project.projectLoadPath) === "" ? "Morvane"
                                                                               : ViewContext.getFileName(Project.projectLoadPath))

    MainWindowViewModel {
        id: windowModel
        project: Project
    }

    RecentFileListViewModel {
        id: recentFiles
        project: Project
    }

    // Every command of the menus and shortcuts; what the project and the window's
    // model run is run there, the rest comes here.
    MenuBarViewModel {
        id: menuModel
        project: Project
        window: windowModel
        recentProjectCount: recentFiles.count
        onTriggered: id => window.runCommand(id)
        onRecentProjectChosen: fileUrl => window.openUrlGuarded(fileUrl)
    }

    function runCommand(id) {
        switch (id) {
        case "file.new": window.guard(() => Project.resetProject()); break
        case "file.open": window.guard(() => window.choose(openDialog)); break
        case "file.reopen-last": window.openUrlGuarded("file:" + recentFiles.getFirstEntry()); break
        case "file.clear-recent": recentFiles.clearAllEntries(); break
        case "file.save": window.save(null); break
        case "file.save-as": window.saveAs(); break
        case "file.import": window.choose(importDialog); break
        case "file.export": window.showWindow(exportWindow); break
        case "file.quit": window.close(); break
        case "edit.copy": tracksArea.editRegion("copy"); break
        case "edit.cut": tracksArea.editRegion("cut"); break
        case "edit.delete": tracksArea.editRegion("delete"); break
        case "edit.preferences": window.showWindow(preferencesWindow); break
        case "clips.select-all": tracksArea.selectAllClips(); break
        case "clips.select-from-playhead": windowModel.selectClipsFromPlayhead(tracksArea.trackList); break
        case "clips.shorten-pauses": tracksArea.shortenPauses(); break
        case "control.seek-start": tracksArea.seekToStart(); break
        case "control.seek-end": tracksArea.seekToEnd(); break
        case "view.zoom-in": tracksArea.changeZoomLevel(0.5, -1); break
        case "view.zoom-out": tracksArea.changeZoomLevel(-0.5, -1); break
        case "view.zoom-default": tracksArea.resetZoomLevel(); break
        case "help.about": window.showWindow(aboutWindow); break
        case "help.website": Project.openUrlInBrowser(Links.projectSite); break
        case "help.report-problem": Project.openUrlInBrowser(Links.issueTracker); break
        }
    }

    menuBar: MainMenu {
        id: inWindowMenu
        objectName: "inWindowMenu"
        actions: menuModel
        windowModel: windowModel
        recentFiles: recentFiles
    }

    // macOS's own menu bar, from the same model.
    Loader {
        Component.onCompleted: {
            if (inWindowMenu.nativeMenus)
                setSource("MainMenuNative.qml", { actions: menuModel, recentFiles: recentFiles })
        }
    }

    HeaderArea {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        windowModel: windowModel

        Separator {
            side: Separator.BOTTOM
        }
    }

    TracksArea {
        id: tracksArea
        objectName: "tracksArea"
        onSelectEffectRequested: (title, trackIndex, slotIndex) => {
            effectsWindow.title = title
            effectsWindow.trackIndex = trackIndex
            effectsWindow.slotIndex = slotIndex
            window.showWindow(effectsWindow)
        }
        onLocateRequested: source => window.locate(source)
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    FooterArea {
        id: footer
        objectName: "footer"
        windowModel: windowModel
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 28

        Separator {
            side: Separator.TOP
        }
    }

    DropZone {
        anchors.fill: parent
        anchors.margins: 1
        fileExtensions: ["morvane"]
        onDropAccepted: fileUrl => window.openUrlGuarded(fileUrl)
    }

    component CentredDialog: ModalDialog {
        // Over the window it belongs to, centred, 228 pixels below its top.
        required property Window host

        function showCentred() {
            ViewContext.closePopups(host)
            x = host.x + (host.width - width) / 2
            y = host.y + 228
            show()
            raise()
            requestActivate()
        }
    }

    CentredDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        host: window
        title: "Unsaved Changes"
        message: "There are unsaved changes in this project.\nWould you like to save before continuing?"
        confirmText: "Save"
        cancelText: "Continue without Saving"
        abortText: "Cancel"
        onConfirmed: window.save(() => windowModel.runCompletionAction())
        onCancelled: {
            Project.cleanupAutoSave()
            windowModel.runCompletionAction()
        }
        onAborted: windowModel.clearCompletionAction()
    }

    CentredDialog {
        id: alertDialog
        objectName: "alertDialog"
        host: window
        confirmText: "OK"

        function showAlert(alertTitle, alertMessage) {
            title = alertTitle
            message = alertMessage
            showCentred()
        }
    }

    CentredDialog {
        id: unreadableDialog
        objectName: "unreadableDialog"

        property string source: ""
        property string firstMessage: ""
        property int more: 0

        host: window
        title: windowModel.unreadableSourceTitle(unreadableDialog.source)
        message: windowModel.unreadableSourcesMessage(unreadableDialog.firstMessage, unreadableDialog.more)
        confirmText: "Locate…"
        cancelText: "Close"
        onConfirmed: window.locate(unreadableDialog.source)
    }

    CentredDialog {
        id: locateQuestion
        objectName: "locateQuestion"

        property string source: ""
        property url file

        host: window
        title: "Use the Same File?"
        confirmText: "Use It"
        abortText: "Cancel"
        onConfirmed: Project.locateSource(locateQuestion.source, locateQuestion.file, true)
    }

    CentredDialog {
        id: recoveryDialog
        objectName: "recoveryDialog"
        host: window
        confirmText: "Recover"
        cancelText: "Discard"
        onConfirmed: Project.recoverUnsavedWork()
        onCancelled: Project.discardUnsavedWork()
    }

    CentredDialog {
        id: updateDialog
        objectName: "updateDialog"
        host: window
        title: "A New Version is Available"
        confirmText: "Upgrade"
        cancelText: "Ignore"
        onConfirmed: {
            Project.openUrlInBrowser(Links.releasesPage)
            Project.ignoreLatestAppVersion()
        }
        onCancelled: Project.ignoreLatestAppVersion()
    }

    FileChooser {
        id: importDialog
        objectName: "importDialog"
        title: "Import Audio"
        nameFilters: ["Audio files (*.wav *.w64 *.mp3)"]
        acceptLabel: "Import"
        // Several files each go onto a new track of their own, from the playhead.
        several: true
        onFilesAccepted: files => Project.importAudioFiles(files, -1)
    }

    FileChooser {
        id: locateDialog

        // The missing file this one is to replace.
        property string source: ""

        nameFilters: ["Audio files (*.wav *.w64 *.mp3)"]
        acceptLabel: "Use"
        onAccepted: file => Project.locateSource(locateDialog.source, file, false)
    }

    FileChooser {
        id: exportDialog
        title: "Export Audio"
        saving: true
        nameFilters: window.exportFormat === "MP3" ? ["MP3 audio (*.mp3)"] : ["WAV audio (*.wav)"]
        defaultSuffix: window.exportFormat === "MP3" ? "mp3" : "wav"
        acceptLabel: "Export"
        onAccepted: file => {
            // Refused (a file the project plays, say): the export window comes back
            // for another name, beside the alert that says why.
            const refused = Project.exporter.start(file, window.exportFormat, window.exportSampleRate,
                                                   window.exportChannelCount, window.exportLoudnessTarget,
                                                   window.exportJsonChapters)
            if (refused !== "") {
                window.showWindow(exportWindow)
                if (alertDialog.visible)
                    window.showWindow(alertDialog)
            }
        }
    }

    FileChooser {
        id: saveDialog
        title: "Save Project"
        saving: true
        nameFilters: ["Morvane projects (*.morvane)"]
        defaultSuffix: "morvane"
        acceptLabel: "Save"
        onAccepted: file => {
            Project.saveProjectTo(file, true)
            const then = window.afterSave
            window.afterSave = null
            if (then)
                then()
        }
        onRejected: window.afterSave = null
    }

    FileChooser {
        id: openDialog
        title: "Open Project"
        nameFilters: ["Morvane projects (*.morvane)"]
        acceptLabel: "Open"
        onAccepted: file => window.openUrl(file)
    }

    ExportWindow {
        id: exportWindow
        objectName: "exportWindow"
        onStartExport: (format, sampleRate, channelCount, loudnessTarget, jsonChapters) => {
            if (!windowModel.isExportFormatSupported(format))
                return
            window.exportFormat = format
            window.exportSampleRate = sampleRate
            window.exportChannelCount = channelCount
            window.exportLoudnessTarget = loudnessTarget
            window.exportJsonChapters = jsonChapters
            exportWindow.hide()
            exportDialog.suggestedPath = windowModel.suggestedExportPath(format)
            window.choose(exportDialog)
        }
    }

    PreferencesWindow {
        id: preferencesWindow
        objectName: "preferencesWindow"
        windowModel: windowModel
    }

    AboutWindow {
        id: aboutWindow
        objectName: "aboutWindow"
    }

    EffectsWindow {
        id: effectsWindow
        objectName: "effectsWindow"

        // The slot that asked for an effect.
        property int trackIndex: 0
        property int slotIndex: 0

        onEffectSelected: effectId => {
            effectsWindow.hide()
            Project.loadPlugin(effectId, effectsWindow.trackIndex, effectsWindow.slotIndex)
        }
    }

    Connections {
        target: Project.transport

        // A take is recorded under nothing: no menu stays open over it.
        function onIsRecordingChanged() {
            if (Project.transport.isRecording)
                ViewContext.closePopups(window)
        }
    }

    Connections {
        target: Project

        function onReceivedFileOpenEvent(fileUrl) {
            window.openUrlGuarded(fileUrl)
        }
        function onErrorMessageOccurred(title, message) {
            alertDialog.showAlert(title, message)
        }
        function onSourceUnreadable(source, message) {
            // The first file is the one to locate; the rest are counted.
            if (unreadableDialog.visible) {
                unreadableDialog.more += 1
            } else {
                unreadableDialog.source = source
                unreadableDialog.firstMessage = message
                unreadableDialog.more = 0
                unreadableDialog.showCentred()
            }
        }
        function onLocateNeedsConfirmation(source, file, question) {
            locateQuestion.source = source
            locateQuestion.file = file
            locateQuestion.message = question
            locateQuestion.showCentred()
        }
        function onUnsavedWorkFound(title, message) {
            recoveryDialog.title = title
            recoveryDialog.message = message
            recoveryDialog.showCentred()
        }
        function onLatestAppVersionPrompt(newVersion, currentVersion) {
            updateDialog.message = "Morvane " + newVersion + " is available (you have version "
                    + currentVersion + "), would you like to upgrade?"
            updateDialog.showCentred()
        }
    }

    onClosing: close => {
        if (window.closeConfirmed)
            return
        if (Project.hasUnsavedChanges()) {
            close.accepted = false
            window.guard(() => {
                Project.unloadAllPlugins()
                window.closeConfirmed = true
                window.close()
            })
            return
        }
        // Nothing unsaved (an autosave may still hold changes since undone): a clean
        // exit leaves no autosave to offer back.
        Project.cleanupAutoSave()
        Project.unloadAllPlugins()
    }

    Component.onCompleted: {
        Project.startCheckingVersionProcess()
        if (!Project.pluginScan.inProgress)
            Project.pluginScan.start()
    }
}
