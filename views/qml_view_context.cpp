// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_view_context.h"

#include <QFileInfo>

namespace quorvin::marnic {

QmlViewContext::QmlViewContext(QObject* parent) : QObject(parent) {}

double QmlViewContext::portableFontPointSize(double desiredPointSize) const {
    // The size comes back exactly as asked.
    return desiredPointSize;
}

QString QmlViewContext::platformSpecificKeyName(const QString& key) const {
#if defined(__APPLE__)
    // Only the exact, case-sensitive string "Ctrl" is renamed.
    if (key == QStringLiteral("Ctrl"))
        return QStringLiteral("Cmd");
#endif
    return key;
}

QString QmlViewContext::getFileName(const QString& filePath) const {
    // completeBaseName keeps every dot but the last, so only one extension is dropped.
    return QFileInfo(filePath).completeBaseName();
}

QString QmlViewContext::getFileName(const QUrl& fileUrl) const {
    // The URL is turned into a local path and named through the string overload.
    return getFileName(fileUrl.toLocalFile());
}

QString QmlViewContext::getFileNameWithExtension(const QString& filePath) const {
    return QFileInfo(filePath).fileName();
}

QString QmlViewContext::getFileNameWithExtension(const QUrl& fileUrl) const {
    return getFileName(fileUrl);
}

int QmlViewContext::closePopups(QObject* within) const {
    if (within == nullptr)
        return 0;
    int closed = 0;
    // Menus, submenus, combo boxes' lists and popups are all Qt Quick popups,
    // wherever they were declared or created.
    for (QObject* object : within->findChildren<QObject*>()) {
        // Only visible popups are closed and counted, so popups that are already hidden do not
        // inflate the returned number.
        if (object->inherits("QQuickPopup") && object->property("visible").toBool()) {
            QMetaObject::invokeMethod(object, "close");
            ++closed;
        }
    }
    return closed;
}

}  // namespace quorvin::marnic
