// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_view_model.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "app_version.h"
#include "open_source_licenses.h"
#include "project_view_model.h"

namespace quorvin::marnic {

// The version and build are compile-time constants, read as Latin-1.
QString AboutViewModel::GetVersion() {
    return QString::fromLatin1(kAppVersion);
}

QString AboutViewModel::GetBuild() {
    return QString::fromLatin1(kAppBuild);
}

QString AboutViewModel::GetCopyright() {
    return QStringLiteral(
        "Copyright \u00A9 2026 the Morvane developers.\nFree software under the GNU General "
        "Public License, version 3 or later.");
}

// Two failures are told apart: no document at the path, or no application that opens it.
void AboutViewModel::showOpenSourceLicenses() {
    const QString path = open_source_licenses_path();
    QString problem;
    if (path.isEmpty() || !QFileInfo::exists(path))
        problem = QStringLiteral("The open-source licences document is missing.");
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        problem = QStringLiteral("No application is set up to open '%1'. Open it in a web browser.")
                      .arg(path);
    // The warning goes to the footer through the project; with no project set, a failure is not
    // reported.
    if (!problem.isEmpty() && project_)
        Q_EMIT project_->promptMessageOccurred(PromptMessageType::Warn, problem);
}

}  // namespace quorvin::marnic
