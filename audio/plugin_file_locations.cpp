// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_file_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Where an installed scanner program lies, relative to the installed executable's
// folder; the build sets it from its install layout.
#ifndef MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE
#define MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE "../libexec/morvane"
#endif

namespace quorvin::marnic {
namespace {

QString data_folder() {
    // Both persistence files live in this per-user, writable application data folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

}  // namespace

QUrl plugin_scanner_executable_file_url() {
    return QUrl::fromLocalFile(
        plugin_scanner_executable_path_for(QCoreApplication::applicationDirPath()));
}

QString plugin_scanner_executable_path_for(const QString& executableFolder) {
    const QString name = QStringLiteral("/MorvanePluginScanner");
    const QString beside = executableFolder + name;
    // A scanner right beside the executable takes precedence.
    if (QFileInfo(beside).isFile())
        return beside;
    // Otherwise the path relative to the install is used, and cleanPath resolves the "..". For
    // example, "/opt/x/bin" with the default "../libexec/morvane" gives
    // "/opt/x/libexec/morvane/MorvanePluginScanner". This path is answered even if no file is
    // there.
    return QDir::cleanPath(executableFolder + QLatin1Char('/') +
                           QStringLiteral(MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE) + name);
}

QUrl plugin_list_persistence_file_url() {
    return QUrl::fromLocalFile(data_folder() + QStringLiteral("/known_plugins.xml"));
}

QUrl plugin_blacklist_persistence_file_url() {
    return QUrl::fromLocalFile(data_folder() + QStringLiteral("/plugins_crashed_during_scan.txt"));
}

std::vector<std::string> DefaultPluginScanFolders() {
#if defined(__APPLE__)
    return {"/Library/Audio/Plug-ins/VST3"};
#else
    // The per-user folder comes first, then the two system folders.
    return {(QDir::homePath() + QStringLiteral("/.vst3")).toStdString(), "/usr/lib/vst3",
            "/usr/local/lib/vst3"};
#endif
}

}  // namespace quorvin::marnic
