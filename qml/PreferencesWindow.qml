// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Marnic.ViewModels
import "Controls"
import "Fonts"
import "Preferences"

// The audio devices and the inputs they offer, the recording and levelling settings and
// the plug-in scan. The device lists are fetched afresh each time the window is shown.
CustomWindow {
    id: root

    required property MainWindowViewModel windowModel

    // As high as its groups, which grow a little with the device's inputs.
    readonly property int fittedHeight: groups.implicitHeight + 2 * groups.anchors.margins

    title: "Preferences"
    width: 560
    height: fittedHeight
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: fittedHeight
    maximumHeight: fittedHeight

    onVisibleChanged: {
        if (visible)
            preferences.fetchAudioDevices()
    }

    PreferencesViewModel {
        id: preferences
        audioEngine: AudioEngine
        project: Project
    }

    FileChooser {
        id: folderChooser
        title: "Choose the Recordings Folder"
        acceptLabel: "Choose"
        folders: true
        onAccepted: folder => preferences.setRecordingDirectory(folder)
    }

    component ValueRow: Row {
        id: valueRow
        required property string label
        required property string value
        width: parent.width
        height: 28
        spacing: 8

        // Wide enough for the longest label ("Recordings Directory") and a gap.
        Text {
            width: 132
            anchors.verticalCenter: parent.verticalCenter
            text: valueRow.label
            color: Theme.lightText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
        Text {
            width: valueRow.width - 140
            anchors.verticalCenter: parent.verticalCenter
            text: valueRow.value
            elide: Text.ElideMiddle
            color: "#6f6c7b"
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
        }
    }

    component ButtonText: Text {
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
    }

    Column {
        id: groups
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        GroupBox {
            id: devices
            width: parent.width
            title: "Audio Devices"

            Column {
                width: devices.width - 24
                spacing: 8

                Row {
                    width: parent.width
                    spacing: 8

                    DropDownMenu {
                        objectName: "outputDeviceMenu"
                        width: parent.width - 60 - 8
                        labelText: "Output Device"
                        labelWidth: 132
                        model: preferences.outputDevices
                        currentIndex: preferences.activeOutputDeviceIndex
                        enabled: !Project.transport.isRecording
                        onActivated: index => preferences.selectOutputDeviceAtIndex(index)
                    }
                    KestoButton {
                        width: 60
                        backgroundColor: Theme.activePlay
                        ButtonText {
                            text: "Test"
                        }
                        onMouseUp: preferences.playTestSound()
                    }
                }
                DropDownMenu {
                    objectName: "inputDeviceMenu"
                    width: parent.width - 68
                    labelText: "Input Device"
                    labelWidth: 132
                    model: preferences.inputDevices
                    currentIndex: preferences.activeInputDeviceIndex
                    enabled: !Project.transport.isRecording
                    onActivated: index => preferences.selectInputDeviceAtIndex(index)
                }
                InputChannelList {
                    objectName: "inputChannelList"
                    width: parent.width
                    names: preferences.inputChannelNames
                }
                ValueRow {
                    objectName: "outputChannels"
                    label: "Output Channels"
                    value: Project.meters.masterOutputChannelCount + " (with latency "
                           + root.windowModel.latencyText(Project.outputLatencyInSamples, Project.samplesPerSecond) + ")"
                }
                ValueRow {
                    objectName: "inputChannels"
                    label: "Input Channels"
                    value: Project.meters.inputChannelCount + " (with latency "
                           + root.windowModel.latencyText(Project.inputLatencyInSamples, Project.samplesPerSecond) + ")"
                }
                ValueRow {
                    label: "Sample Rate"
                    value: Project.samplesPerSecond
                }
                ValueRow {
                    objectName: "bufferSize"
                    label: "Buffer Size"
                    value: Project.bufferSize + " ("
                           + root.windowModel.latencyText(Project.bufferSize, Project.samplesPerSecond) + ")"
                }
            }
        }

        GroupBox {
            id: recording
            width: parent.width
            title: "Recording"

            Column {
                width: recording.width - 24
                spacing: 8

                ValueRow {
                    objectName: "recordingFormat"
                    label: "Recording Format"
                    value: root.windowModel.recordingFormatText(Project.samplesPerSecond)
                }
                Row {
                    width: parent.width
                    spacing: 8

                    ValueRow {
                        objectName: "recordingsDirectory"
                        width: parent.width - 2 * (70 + 8)
                        label: "Recordings Directory"
                        value: root.visible ? preferences.recordingDirectory : ""
                    }
                    KestoButton {
                        objectName: "changeRecordingsDirectoryButton"
                        width: 70
                        ButtonText {
                            text: "Change…"
                        }
                        onMouseUp: {
                            folderChooser.suggestedPath = preferences.recordingDirectory
                            folderChooser.open()
                        }
                    }
                    KestoButton {
                        width: 70
                        ButtonText {
                            text: "Open"
                        }
                        onMouseUp: preferences.revealFolder(preferences.recordingDirectory)
                    }
                }
            }
        }

        LevellingGroup {
            objectName: "levellingGroup"
            width: parent.width
            leveller: Project.leveller
        }

        GroupBox {
            id: plugins
            width: parent.width
            title: "Plugins"

            Row {
                width: plugins.width - 24
                spacing: 8

                ValueRow {
                    width: parent.width - 2 * (100 + 8)
                    objectName: "supportedFormats"
                    label: "Supported Formats"
                    value: preferences.getSupportedPlugins()
                }
                KestoButton {
                    objectName: "scanButton"
                    width: 100
                    ButtonText {
                        text: Project.pluginScan.inProgress ? "Cancel Scan" : "Scan Plugins"
                    }
                    onMouseUp: {
                        if (Project.pluginScan.inProgress)
                            Project.pluginScan.cancel()
                        else
                            Project.pluginScan.start()
                    }
                }
                // Also tries again the plug-ins that failed an earlier scan.
                KestoButton {
                    objectName: "rescanAllButton"
                    width: 100
                    disabled: Project.pluginScan.inProgress
                    toolTipText: "Scan again, including plugins that crashed or hung before"
                    ButtonText {
                        text: "Rescan All"
                    }
                    onMouseUp: {
                        preferences.forgetFailedPlugins()
                        Project.pluginScan.start()
                    }
                }
            }
        }
    }
}
