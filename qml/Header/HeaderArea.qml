// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import Marnic.Views
import "../Controls"
import "../Icons"

// The transport, the time display (centred in the header), the master meter, the
// master's loudness and whether an input clips.
Rectangle {
    id: root

    required property MainWindowViewModel windowModel

    color: Theme.windowBackground
    implicitHeight: 64

    Row {
        id: transportSide
        anchors.right: timeLabel.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        // Beside the record button: the right side has no room left on a small screen.
        ClipIndicator {
            objectName: "clipIndicator"
            anchors.verticalCenter: parent.verticalCenter
            clipping: Project.meters.inputClipping
        }

        TexturedSeparator {
            height: 56
        }

        Row {
            id: transport
            width: 84
            height: 56
            spacing: 12

            KestoButton {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                active: Project.transport.isPlaying
                activeColor: Theme.activePlay
                toolTipText: Project.transport.isPlaying ? "Pause" : "Play"
                toolTipShortcutKey: "Space"
                onMouseUp: root.windowModel.togglePlayback()

                PlayIcon {
                    width: 14
                    height: 14
                    visible: !Project.transport.isPlaying
                    fillColor: Theme.lightText
                }
                PauseIcon {
                    width: 14
                    height: 14
                    visible: Project.transport.isPlaying
                    fillColor: Theme.lightText
                }
            }

            KestoButton {
                objectName: "recordButton"
                anchors.verticalCenter: parent.verticalCenter
                active: Project.transport.isRecording
                activeColor: Theme.recordRed
                // Without a device a take cannot start; the footer says why.
                disabled: !Project.isAudioDeviceOpen && !Project.transport.isRecording
                toolTipText: Project.transport.isRecording ? "Stop Recording" : "Record"
                toolTipShortcutKey: ViewContext.platformSpecificKeyName("Ctrl") + "+R"
                onMouseUp: root.windowModel.toggleRecording()

                CircleIcon {
                    width: 14
                    height: 14
                    fillColor: Project.transport.isRecording ? Theme.lightText : Theme.recordRed
                }
            }
        }

        TexturedSeparator {
            height: 56
        }
    }

    TimeLabel {
        id: timeLabel
        objectName: "timeLabel"
        anchors.centerIn: parent
        width: 236
        height: 56
        formattedTime: root.windowModel.formattedTime(Project.transport.playheadPositionInSeconds)
    }

    Row {
        anchors.left: timeLabel.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        TexturedSeparator {
            height: 56
        }

        HorizontalLevelMeter {
            objectName: "masterMeter"
            anchors.verticalCenter: parent.verticalCenter
            channelCount: Project.meters.masterOutputChannelCount
            leftAvg: Project.meters.masterOutputLevelLeftAvg
            leftPeak: Project.meters.masterOutputLevelLeftPeak
            rightAvg: Project.meters.masterOutputLevelRightAvg
            rightPeak: Project.meters.masterOutputLevelRightPeak
            gain: Project.masterGain
            onGainUpdated: gain => Project.setMasterGain(gain)
        }

        TexturedSeparator {
            height: 56
        }

        LoudnessMeter {
            objectName: "loudnessMeter"
            anchors.verticalCenter: parent.verticalCenter
            meters: Project.meters
        }

        TexturedSeparator {
            height: 56
        }
    }
}
