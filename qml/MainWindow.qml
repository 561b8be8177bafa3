import QtQuick
import QtQuick.Controls
import Marnic.ViewModels

// A plain main window until the full one arrives: it shows that the application
// runs and whether an audio device is open.
ApplicationWindow {
    id: window

    width: 960
    height: 600
    visible: true
    title: qsTr("Morvane")

    Label {
        anchors.centerIn: parent
        text: Project.isAudioDeviceOpen
              ? qsTr("Morvane is running.")
              : qsTr("No audio device is open: playback and recording are off.")
    }
}
