/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace quorvin::marnic {

// Small stateless helpers for QML (the "ViewContext" singleton): platform key
// names, font sizes and file names shown in titles and lists.
class QmlViewContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewContext)
    QML_SINGLETON

public:
    explicit QmlViewContext(QObject* parent = nullptr);

    // Point sizes already look the same on every platform Qt supports here.
    Q_INVOKABLE double portableFontPointSize(double desiredPointSize) const;
    // The label of a modifier key as this platform's keyboards print it: "Cmd"
    // for "Ctrl" on macOS (Qt maps Ctrl shortcuts to Command there); any other
    // key, and every key elsewhere, unchanged.
    Q_INVOKABLE QString platformSpecificKeyName(const QString& key) const;
    // The file name without its last extension ("My Show.final" for
    // "/x/My Show.final.morvane").
    Q_INVOKABLE QString getFileName(const QString& filePath) const;
    Q_INVOKABLE QString getFileName(const QUrl& fileUrl) const;
    Q_INVOKABLE QString getFileNameWithExtension(const QString& filePath) const;
    // Callers holding a URL (recent and dropped projects) show the project's
    // name, so this one answers without the extension, like getFileName(QUrl).
    Q_INVOKABLE QString getFileNameWithExtension(const QUrl& fileUrl) const;
    // Closes every menu and popup open in `within` (a window, and the windows and
    // items it holds): none is left drawn over a dialog or a recording. Answers
    // how many it closed.
    Q_INVOKABLE int closePopups(QObject* within) const;
};

}  // namespace quorvin::marnic
