// SPDX-License-Identifier: GPL-3.0-or-later
#include "dropped_file_filter.h"

#include <algorithm>

namespace quorvin::marnic {

// Holds no state of its own beyond the two properties, so it can be created freely from QML.
DroppedFileFilter::DroppedFileFilter(QObject* parent) : QObject(parent) {}

// Setting an equal list emits nothing, so bindings on fileExtensions are not evaluated again for
// no change.
void DroppedFileFilter::SetFileExtensions(const QStringList& file_extensions) {
    if (file_extensions == file_extensions_)
        return;
    file_extensions_ = file_extensions;
    Q_EMIT fileExtensionsChanged();
}

bool DroppedFileFilter::accepts(const QList<QUrl>& urls) const {
    // An empty drag is refused, and so are two URLs while several_ is false, even if both would
    // match.
    if (urls.isEmpty() || (urls.size() > 1 && !several_))
        return false;
    return std::all_of(urls.begin(), urls.end(), [this](const QUrl& url) {
        const QString text = url.toString().toLower();
        return std::any_of(file_extensions_.begin(), file_extensions_.end(),
                           [&text](const QString& extension) {
                               // An empty entry is skipped; otherwise it would turn into a bare
                               // "." and match any URL ending in a dot.
                               return !extension.isEmpty() &&
                                      text.endsWith(QLatin1Char('.') + extension.toLower());
                           });
    });
}

}  // namespace quorvin::marnic
