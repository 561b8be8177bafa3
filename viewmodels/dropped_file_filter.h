/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quorvin::marnic {

// Decides whether a drag may be dropped on a drop zone: it must carry one URL (or,
// with `several`, any number of them), each URL's text ending in "." followed by
// one of `fileExtensions`, compared in lower case ("Show.MORVANE" matches
// "morvane"). Without `several` a drag of several files is refused even when each
// of them would match, because a drop opens one.
class DroppedFileFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList fileExtensions READ GetFileExtensions WRITE SetFileExtensions NOTIFY
                   fileExtensionsChanged)
    Q_PROPERTY(bool several MEMBER several_ NOTIFY severalChanged)

public:
    explicit DroppedFileFilter(QObject* parent = nullptr);

    QStringList GetFileExtensions() const { return file_extensions_; }
    void SetFileExtensions(const QStringList& file_extensions);

    Q_INVOKABLE bool accepts(const QList<QUrl>& urls) const;

Q_SIGNALS:
    void fileExtensionsChanged();
    void severalChanged();

private:
    QStringList file_extensions_;
    bool several_ = false;
};

}  // namespace quorvin::marnic
