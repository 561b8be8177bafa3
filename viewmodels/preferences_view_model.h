/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "qml_audio_engine.h"

namespace quorvin::marnic {

// Behind the preferences window: lists the audio devices by name, shows which
// are in use, switches devices and plays the test tone. The lists are read only
// when fetchAudioDevices() is called (the window does so when shown), so they
// do not follow devices coming and going while it is open. The choice is not
// stored: every start opens the default devices.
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

public:
    explicit PreferencesViewModel(QObject* parent = nullptr);

    QmlAudioEngine* GetAudioEngine() const { return audioEngine_; }
    void SetAudioEngine(QmlAudioEngine* audioEngine);
    QStringList GetInputDevices() const;
    int GetActiveInputDeviceIndex() const { return activeInputDeviceIndex_; }
    QStringList GetOutputDevices() const;
    int GetActiveOutputDeviceIndex() const { return activeOutputDeviceIndex_; }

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

private:
    // Both sides are applied together, so picking an input re-applies the
    // current output and the device restarts once.
    void SwitchAudioDevices() const;

    QPointer<QmlAudioEngine> audioEngine_;
    std::vector<std::string> inputDevices_;
    int activeInputDeviceIndex_ = -1;
    std::vector<std::string> outputDevices_;
    int activeOutputDeviceIndex_ = -1;
};

}  // namespace quorvin::marnic
