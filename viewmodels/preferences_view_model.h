/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "project_view_model.h"
#include "qml_audio_engine.h"

namespace quorvin::marnic {

// Behind the preferences window: lists the audio devices by name, shows which
// are in use and the inputs the open one offers, switches devices and plays the
// test tone; chooses the folder takes are recorded into. The lists are read
// only when fetchAudioDevices() is called (the window does so when shown) and
// after a switch, so they do not follow devices coming and going while it is
// open. The choice is kept for the next start.
class PreferencesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::QmlAudioEngine* audioEngine READ GetAudioEngine WRITE SetAudioEngine
                   NOTIFY audioEngineChanged)
    Q_PROPERTY(QStringList inputDevices READ GetInputDevices NOTIFY inputDevicesChanged)
    Q_PROPERTY(int activeInputDeviceIndex READ GetActiveInputDeviceIndex NOTIFY
                   activeInputDeviceIndexChanged)
    Q_PROPERTY(QStringList outputDevices READ GetOutputDevices NOTIFY outputDevicesChanged)
    Q_PROPERTY(int activeOutputDeviceIndex READ GetActiveOutputDeviceIndex NOTIFY
                   activeOutputDeviceIndexChanged)
    // The open device's inputs as the callback receives them, one label each:
    // "Input 1 (system:capture_1)", or "Input 2" where the device has no name
    // worth showing. Read with the device lists and after every switch.
    Q_PROPERTY(
        QStringList inputChannelNames READ GetInputChannelNames NOTIFY inputChannelNamesChanged)
    // Where takes are recorded (made when read), ending in a separator.
    Q_PROPERTY(
        QString recordingDirectory READ GetRecordingDirectory NOTIFY recordingDirectoryChanged)
    // Says through the project's message signals why a folder was refused.
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project MEMBER project_ NOTIFY projectChanged)

public:
    explicit PreferencesViewModel(QObject* parent = nullptr);

    QmlAudioEngine* GetAudioEngine() const { return audioEngine_; }
    void SetAudioEngine(QmlAudioEngine* audioEngine);
    QStringList GetInputDevices() const;
    int GetActiveInputDeviceIndex() const { return activeInputDeviceIndex_; }
    QStringList GetOutputDevices() const;
    int GetActiveOutputDeviceIndex() const { return activeOutputDeviceIndex_; }
    QStringList GetInputChannelNames() const { return inputChannelNames_; }

    QString GetRecordingDirectory() const;
    // Makes `folder` the recordings folder, kept for the next starts, when it can
    // be written to; otherwise says why and keeps the one before.
    Q_INVOKABLE bool setRecordingDirectory(const QUrl& folder);
    // Shows the folder in the desktop's file manager.
    Q_INVOKABLE void revealFolder(const QString& path) const;

    // Without an engine object every method below does nothing: QML binds it
    // before use, and a window torn down early must not crash the application.
    Q_INVOKABLE void fetchAudioDevices();
    // An index outside the list (e.g. -1) opens no device on that side.
    Q_INVOKABLE void selectInputDeviceAtIndex(int index);
    Q_INVOKABLE void selectOutputDeviceAtIndex(int index);
    Q_INVOKABLE void playTestSound();
    // The formats the scanner looks for on this platform, not what it found.
    Q_INVOKABLE QString getSupportedPlugins() const;
    // Forgets the plug-ins that crashed, hung or ended an earlier scan, so that
    // the next scan tries each of them again ("Rescan All"). Works without an
    // engine object. False when the record exists and cannot be removed.
    Q_INVOKABLE bool forgetFailedPlugins() const;

Q_SIGNALS:
    void audioEngineChanged();
    void inputDevicesChanged();
    void activeInputDeviceIndexChanged();
    void outputDevicesChanged();
    void activeOutputDeviceIndexChanged();
    void inputChannelNamesChanged();
    void recordingDirectoryChanged();
    void projectChanged();

private:
    // Both sides are applied together, so picking an input re-applies the
    // current output and the device restarts once.
    void SwitchAudioDevices() const;
    // Notifies only when the labels differ.
    void ReadInputChannelNames();

    QPointer<QmlAudioEngine> audioEngine_;
    QPointer<ProjectViewModel> project_;
    std::vector<std::string> inputDevices_;
    int activeInputDeviceIndex_ = -1;
    std::vector<std::string> outputDevices_;
    int activeOutputDeviceIndex_ = -1;
    QStringList inputChannelNames_;
};

}  // namespace quorvin::marnic
