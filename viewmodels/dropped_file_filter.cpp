// SPDX-License-Identifier: GPL-3.0-or-later
#include "dropped_file_filter.h"

namespace quorvin::marnic {

DroppedFileFilter::DroppedFileFilter(QObject* parent) : QObject(parent) {}

void DroppedFileFilter::SetFileExtensions(const QStringList& file_extensions) {
    if (file_extensions == file_extensions_)
        return;
    file_extensions_ = file_extensions;
    Q_EMIT fileExtensionsChanged();
}

bool DroppedFileFilter::accepts(const QList<QUrl>& urls) const {
    if (urls.size() != 1)
        return false;
    const QString text = urls.front().toString().toLower();
    for (const QString& extension : file_extensions_) {
        if (!extension.isEmpty() && text.endsWith(QLatin1Char('.') + extension.toLower()))
            return true;
    }
    return false;
}

}  // namespace quorvin::marnic
