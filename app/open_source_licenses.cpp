// SPDX-License-Identifier: GPL-3.0-or-later
#include "open_source_licenses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Where the installed document lies, relative to the installed executable's
// folder; the build sets it from its install layout.
#ifndef MORVANE_DATA_FOLDER_FROM_EXECUTABLE
#define MORVANE_DATA_FOLDER_FROM_EXECUTABLE "../share/morvane"
#endif

namespace quorvin::marnic {

QString open_source_licenses_path() {
    return open_source_licenses_path_for(QCoreApplication::applicationDirPath());
}

QString open_source_licenses_path_for(const QString& executableFolder) {
    const QString fileName = QString::fromUtf8(kOpenSourceLicensesFileName);
    for (const QString& candidate :
         {executableFolder + QLatin1Char('/') + fileName,
          executableFolder + QLatin1Char('/') +
              QStringLiteral(MORVANE_DATA_FOLDER_FROM_EXECUTABLE "/") + fileName}) {
        const QString path = QDir::cleanPath(candidate);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

}  // namespace quorvin::marnic
