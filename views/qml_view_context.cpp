// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_view_context.h"

#include <QFileInfo>

namespace quorvin::marnic {

QmlViewContext::QmlViewContext(QObject* parent) : QObject(parent) {}

double QmlViewContext::portableFontPointSize(double desiredPointSize) const {
    return desiredPointSize;
}

QString QmlViewContext::platformSpecificKeyName(const QString& key) const {
#if defined(__APPLE__)
    if (key == QStringLiteral("Ctrl"))
        return QStringLiteral("Cmd");
#endif
    return key;
}

QString QmlViewContext::getFileName(const QString& filePath) const {
    return QFileInfo(filePath).completeBaseName();
}

QString QmlViewContext::getFileName(const QUrl& fileUrl) const {
    return getFileName(fileUrl.toLocalFile());
}

QString QmlViewContext::getFileNameWithExtension(const QString& filePath) const {
    return QFileInfo(filePath).fileName();
}

QString QmlViewContext::getFileNameWithExtension(const QUrl& fileUrl) const {
    return getFileName(fileUrl);
}

}  // namespace quorvin::marnic
