// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

#include "auto_saver.h"

namespace quorvin::marnic {

namespace {

// Every file this code keeps lives under this folder, except a chosen recordings folder and
// autosaves beside a project.
QString local_data() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

}  // namespace

namespace {

QString recordings_folder_choice_path() {
    return local_data() + QStringLiteral("/recordings_folder.txt");
}

}  // namespace

// The choice file is trimmed and given a trailing slash, so "/x/rec" becomes "/x/rec/"; a missing,
// unreadable or blank file falls back to the music folder.
QString recordings_folder_path() {
    QFile choice(recordings_folder_choice_path());
    if (choice.open(QIODevice::ReadOnly)) {
        const QString chosen = QString::fromUtf8(choice.readAll()).trimmed();
        if (!chosen.isEmpty())
            return chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    }
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // With no music location either, the result is empty.
    return music.isEmpty() ? QString() : music + QStringLiteral("/Morvane/Recordings/");
}

bool set_recordings_folder(const QString& folder) {
    // An empty folder resets to the default by removing the choice file; the result is true when
    // no file existed or it was removed.
    if (folder.isEmpty())
        return !QFile::exists(recordings_folder_choice_path()) ||
               QFile::remove(recordings_folder_choice_path());
    // The data folder may not exist yet on a first write; QSaveFile replaces the file only on
    // commit, so a failed write keeps the earlier choice.
    QDir().mkpath(local_data());
    QSaveFile choice(recordings_folder_choice_path());
    if (!choice.open(QIODevice::WriteOnly))
        return false;
    choice.write(folder.toUtf8());
    return choice.commit();
}

// Every never-saved project shares this one autosave path in local data.
QString auto_save_path_for(const QString& project_file_path) {
    if (project_file_path.isEmpty())
        return local_data() + QStringLiteral("/Auto Saves/Untitled Project.morvane.autosave");
    return QString::fromStdString(
        morvane::session::AutoSavePathBeside(project_file_path.toStdString()));
}

QString update_check_config_path() {
    return local_data() + QStringLiteral("/morvane.config");
}

QString recent_files_list_path() {
    return local_data() + QStringLiteral("/morvane_recent_files.txt");
}

QString audio_device_setup_path() {
    return local_data() + QStringLiteral("/audio_device_setup.xml");
}

// The bytes are returned as they are stored; a missing file gives an empty string.
std::string read_audio_device_setup() {
    QFile file(audio_device_setup_path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool write_audio_device_setup(const std::string& setup) {
    // The parent folder is created first, because the save file cannot be opened inside a folder
    // that does not exist.
    QDir().mkpath(QFileInfo(audio_device_setup_path()).absolutePath());
    QSaveFile file(audio_device_setup_path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(setup.data(), static_cast<qint64>(setup.size()));
    return file.commit();
}

namespace {

QString level_settings_path() {
    return local_data() + QStringLiteral("/levelling.json");
}

}  // namespace

LevelSettings read_level_settings() {
    LevelSettings settings;
    QFile file(level_settings_path());
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    // Text that is not a JSON object yields an empty object, so every field keeps its default.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // The target is taken only when it is stored as a number; the two switches default to off.
    if (const QJsonValue target = stored.value(QStringLiteral("target_lufs")); target.isDouble())
        settings.target_lufs = target.toDouble();
    settings.on_import = stored.value(QStringLiteral("level_on_import")).toBool(false);
    settings.on_record = stored.value(QStringLiteral("level_on_record")).toBool(false);
    return settings;
}

bool write_level_settings(const LevelSettings& settings) {
    QDir().mkpath(local_data());
    QSaveFile file(level_settings_path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // These keys must match the ones read in read_level_settings.
    const QJsonObject stored{{QStringLiteral("target_lufs"), settings.target_lufs},
                             {QStringLiteral("level_on_import"), settings.on_import},
                             {QStringLiteral("level_on_record"), settings.on_record}};
    file.write(QJsonDocument(stored).toJson());
    return file.commit();
}

namespace {

QString export_choices_path() {
    return local_data() + QStringLiteral("/export.json");
}

}  // namespace

ExportChoiceSettings read_export_choices() {
    ExportChoiceSettings choices;
    QFile file(export_choices_path());
    if (!file.open(QIODevice::ReadOnly))
        return choices;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // Only a stored "wav" turns mp3 off; a missing or unknown format means mp3.
    choices.mp3 = stored.value(QStringLiteral("format")).toString() != QStringLiteral("wav");
    // Each value falls back to its default when its key is missing or not a whole number.
    choices.sample_rate = stored.value(QStringLiteral("sample_rate")).toInt(44100);
    choices.channel_count = stored.value(QStringLiteral("channels")).toInt(1);
    choices.loudness_target = stored.value(QStringLiteral("loudness_target")).toInt(0);
    choices.json_chapters = stored.value(QStringLiteral("json_chapters")).toBool(false);
    return choices;
}

bool write_export_choices(const ExportChoiceSettings& choices) {
    QDir().mkpath(local_data());
    QSaveFile file(export_choices_path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject stored{
        {QStringLiteral("format"), choices.mp3 ? QStringLiteral("mp3") : QStringLiteral("wav")},
        {QStringLiteral("sample_rate"), choices.sample_rate},
        {QStringLiteral("channels"), choices.channel_count},
        {QStringLiteral("loudness_target"), choices.loudness_target},
        {QStringLiteral("json_chapters"), choices.json_chapters}};
    file.write(QJsonDocument(stored).toJson());
    return file.commit();
}

}  // namespace quorvin::marnic
