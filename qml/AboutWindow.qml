// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Marnic.ViewModels
import "Controls"
import "Fonts"
import "Links.js" as Links

// Who we are and which version this is.
CustomWindow {
    id: root

    title: "About Morvane"
    width: 360
    height: 410
    minimumWidth: 360
    maximumWidth: 360
    minimumHeight: 410
    maximumHeight: 410
    color: "#1f1d26"

    AboutViewModel {
        id: about
        project: Project
    }

    component AboutText: Text {
        anchors.horizontalCenter: parent.horizontalCenter
        color: Theme.lightText
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(11)
    }

    component LinkText: Text {
        required property string address
        color: Theme.accentGreen
        font.family: Fonts.roboto.font.family
        font.pointSize: Fonts.portableFontPointSize(10)
        font.underline: true

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: Project.openUrlInBrowser(parent.address)
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128
            height: 128
            source: "Images/morvane-256.png"
            sourceSize.width: 256
            sourceSize.height: 256
        }
        AboutText {
            text: "Morvane"
            font.family: Fonts.robotoBold.font.family
            font.bold: true
            font.pointSize: Fonts.portableFontPointSize(16)
        }
        TextEdit {
            objectName: "versionText"
            anchors.horizontalCenter: parent.horizontalCenter
            readOnly: true
            selectByMouse: true
            color: Theme.secondaryText
            font.family: Fonts.roboto.font.family
            font.pointSize: Fonts.portableFontPointSize(10)
            text: "Version " + about.version + " (" + about.build + ")"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            KestoButton {
                width: 130
                Text {
                    text: "Acknowledgements"
                    color: Theme.lightText
                    font.family: Fonts.roboto.font.family
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
                onMouseUp: about.showOpenSourceLicenses()
            }
            KestoButton {
                width: 130
                backgroundColor: Theme.activePlay
                Text {
                    text: "Check for Updates"
                    color: Theme.lightText
                    font.family: Fonts.roboto.font.family
                    font.pointSize: Fonts.portableFontPointSize(10)
                }
                onMouseUp: Project.openUrlInBrowser(Links.releasesPage)
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            LinkText {
                text: "Website"
                address: Links.projectSite
            }
            LinkText {
                text: "Issue Tracker"
                address: Links.issueTracker
            }
        }
        AboutText {
            // Within the window's margins, on two lines if need be.
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Made by a small team of podcasters and developers."
            color: Theme.secondaryText
        }
        AboutText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: about.copyright
            color: Theme.secondaryText
            font.pointSize: Fonts.portableFontPointSize(9)
        }
    }
}
