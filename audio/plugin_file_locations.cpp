#include "plugin_file_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace quorvin::marnic {
namespace {

QString data_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

}  // namespace

QUrl plugin_scanner_executable_file_url() {
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/MorvanePluginScanner"));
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
    return {(QDir::homePath() + QStringLiteral("/.vst3")).toStdString(), "/usr/lib/vst3",
            "/usr/local/lib/vst3"};
#endif
}

}  // namespace quorvin::marnic
