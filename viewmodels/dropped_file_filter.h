/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quorvin::marnic {

// Decides whether a drag may be dropped on a drop zone: it must carry exactly one
// URL, and the URL's text must end in "." followed by one of `fileExtensions`,
// compared in lower case ("Show.MORVANE" matches "morvane"). A drag of several
// files is refused even when each of them would match, because a drop opens one.
class DroppedFileFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList fileExtensions READ GetFileExtensions WRITE SetFileExtensions NOTIFY
                   fileExtensionsChanged)

public:
    explicit DroppedFileFilter(QObject* parent = nullptr);

    QStringList GetFileExtensions() const { return file_extensions_; }
    void SetFileExtensions(const QStringList& file_extensions);

    Q_INVOKABLE bool accepts(const QList<QUrl>& urls) const;

Q_SIGNALS:
    void fileExtensionsChanged();

private:
    QStringList file_extensions_;
};

}  // namespace quorvin::marnic
