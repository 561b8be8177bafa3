#include "open_source_licenses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvin::marnic {

QString open_source_licenses_path() {
    return open_source_licenses_path_for(QCoreApplication::applicationDirPath());
}

QString open_source_licenses_path_for(const QString& executableFolder) {
    const QString fileName = QString::fromUtf8(kOpenSourceLicensesFileName);
    for (const QString& candidate :
         {executableFolder + QLatin1Char('/') + fileName,
          executableFolder + QStringLiteral("/../share/morvane/") + fileName}) {
        const QString path = QDir::cleanPath(candidate);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

}  // namespace quorvin::marnic
