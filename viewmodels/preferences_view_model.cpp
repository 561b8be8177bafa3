// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences_view_model.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "app_files.h"
#include "audio_connection.h"
#include "plugin_file_locations.h"

namespace quorvin::marnic {

namespace {

QStringList ToQStringList(const std::vector<std::string>& names) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(names.size()));
    for (const auto& name : names)
        result.append(QString::fromStdString(name));
    return result;
}

// -1 when the name is not in the list, for example a selected device that is no longer offered.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// An index outside the list, such as -1, gives the empty name. It is static so the returned
// reference stays valid.
const std::string& NameAt(const std::vector<std::string>& names, int index) {
    static const std::string kNoDevice;
    return index >= 0 && static_cast<size_t>(index) < names.size()
               ? names[static_cast<size_t>(index)]
               : kNoDevice;
}

}  // namespace

PreferencesViewModel::PreferencesViewModel(QObject* parent) : QObject(parent) {}

// The folder is created on each read, so the path the window shows exists whenever creation
// succeeds. An empty configured path is returned as it is.
QString PreferencesViewModel::GetRecordingDirectory() const {
    const QString path = recordings_folder_path();
    if (path.isEmpty())
        return {};
    QDir(path).mkpath(QStringLiteral("."));
    return path;
}

// refuse reports through the project's error signal when a project is set, and always returns
// false.
bool PreferencesViewModel::setRecordingDirectory(const QUrl& folder) {
    const QString path = folder.toLocalFile();
    const auto refuse = [this](const QString& message) {
        if (project_)
            Q_EMIT project_->errorMessageOccurred(QStringLiteral("Recordings Folder"), message);
        return false;
    };
    // Writable is what counts, not what the permissions claim: a file is made.
    QTemporaryFile probe(path + QStringLiteral("/.morvane-XXXXXX"));
    // The short-circuit means a probe file is opened only inside an existing directory. The
    // temporary file is removed when the probe goes out of scope.
    if (path.isEmpty() || !QFileInfo(path).isDir() || !probe.open()) {
        return refuse(QStringLiteral("Recordings cannot be written to '%1'. They stay in '%2'.")
                          .arg(path, GetRecordingDirectory()));
    }
    // The folder is kept as an absolute path, and the change is announced only after it was kept.
    if (!set_recordings_folder(QDir(path).absolutePath()))
        return refuse(QStringLiteral("The choice of '%1' could not be kept.").arg(path));
    Q_EMIT recordingDirectoryChanged();
    return true;
}

void PreferencesViewModel::revealFolder(const QString& path) const {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Emits only on an actual change of engine.
void PreferencesViewModel::SetAudioEngine(QmlAudioEngine* audioEngine) {
    if (audioEngine_ == audioEngine)
        return;
    audioEngine_ = audioEngine;
    Q_EMIT audioEngineChanged();
}

QStringList PreferencesViewModel::GetInputDevices() const {
    return ToQStringList(inputDevices_);
}

QStringList PreferencesViewModel::GetOutputDevices() const {
    return ToQStringList(outputDevices_);
}

// The lists are filled before the indices. An index is -1 when the engine's selected device is
// missing from its list. Every signal fires even if nothing changed.
void PreferencesViewModel::fetchAudioDevices() {
    if (audioEngine_ == nullptr)
        return;
    AudioConnection& connection = audioEngine_->GetAudioConnection();

    inputDevices_ = connection.GetInputDevices();
    Q_EMIT inputDevicesChanged();
    outputDevices_ = connection.GetOutputDevices();
    Q_EMIT outputDevicesChanged();
    activeInputDeviceIndex_ = IndexOf(inputDevices_, connection.GetSelectedInputDevice());
    Q_EMIT activeInputDeviceIndexChanged();
    activeOutputDeviceIndex_ = IndexOf(outputDevices_, connection.GetSelectedOutputDevice());
    Q_EMIT activeOutputDeviceIndexChanged();
    ReadInputChannelNames();
}

void PreferencesViewModel::selectInputDeviceAtIndex(int index) {
    if (audioEngine_ == nullptr)
        return;
    // The index must be stored before switching, because SwitchAudioDevices reads both indices. An
    // out-of-range index switches to the empty device name.
    activeInputDeviceIndex_ = index;
    SwitchAudioDevices();
    Q_EMIT activeInputDeviceIndexChanged();
    ReadInputChannelNames();
}

void PreferencesViewModel::selectOutputDeviceAtIndex(int index) {
    if (audioEngine_ == nullptr)
        return;
    activeOutputDeviceIndex_ = index;
    SwitchAudioDevices();
    Q_EMIT activeOutputDeviceIndexChanged();
    // A device that opens afresh may offer other inputs.
    ReadInputChannelNames();
}

void PreferencesViewModel::playTestSound() {
    if (audioEngine_ == nullptr)
        return;
    audioEngine_->GetAudioConnection().PlayTestSound();
}

QString PreferencesViewModel::getSupportedPlugins() const {
#if defined(__APPLE__)
    return QStringLiteral("AudioUnit and VST3");
#else
    return QStringLiteral("VST3 and LV2");
#endif
}

// False only when the record exists and could not be removed. Having no record counts as success.
bool PreferencesViewModel::forgetFailedPlugins() const {
    const QString record = plugin_blacklist_persistence_file_url().toLocalFile();
    return !QFile::exists(record) || QFile::remove(record);
}

// Requires a non-null engine; every caller checks this first. A failure to write the set-up is
// only logged, and the switch that was made stays in place.
void PreferencesViewModel::SwitchAudioDevices() const {
    AudioConnection& connection = audioEngine_->GetAudioConnection();
    connection.SetInputOutputDevices(NameAt(inputDevices_, activeInputDeviceIndex_),
                                     NameAt(outputDevices_, activeOutputDeviceIndex_));
    // The choice stays for the next start.
    if (!write_audio_device_setup(connection.GetSetup()))
        std::printf("[WARN] failed to keep the audio device set-up in %s\n",
                    audio_device_setup_path().toLocal8Bit().constData());
}

// Labels count from 1: a named channel reads "Input 1 (name)", an unnamed one "Input 2". The
// signal fires only when the labels differ. Needs a non-null engine, which its callers check.
void PreferencesViewModel::ReadInputChannelNames() {
    QStringList labels;
    const std::vector<std::string> names =
        audioEngine_->GetAudioConnection().GetInputChannelNames();
    for (size_t index = 0; index < names.size(); ++index) {
        const QString label = QStringLiteral("Input %1").arg(index + 1);
        labels.append(names[index].empty() ? label
                                           : QStringLiteral("%1 (%2)").arg(
                                                 label, QString::fromStdString(names[index])));
    }
    if (labels == inputChannelNames_)
        return;
    inputChannelNames_ = labels;
    Q_EMIT inputChannelNamesChanged();
}

}  // namespace quorvin::marnic
