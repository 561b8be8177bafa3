// SPDX-License-Identifier: GPL-3.0-or-later
#include "project_export.h"

#include <cmath>

namespace quorvin::marnic {

namespace {

// One decimal with a true minus sign, as the footer shows levels.
QString Level(double value) {
    // QString::number with format 'f' and precision 1 rounds to one decimal, so −14.04 becomes
    // "-14.0"; only a leading hyphen is swapped for the minus sign, and positive values pass
    // through unchanged.
    QString text = QString::number(value, 'f', 1);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

}  // namespace

ExportSuccess ExportSucceededMessage(const morvane::session::ExportResult& result) {
    const QString path = QString::fromStdString(result.path);
    // Without both loudness readings the export was not normalised, so only the path is reported,
    // as ordinary information.
    if (!result.measured_lufs || !result.written_lufs)
        return {QStringLiteral("Project exported to '%1'.").arg(path), false};
    // A non-finite measured loudness is how a silent mix shows here; the flag makes the footer
    // warn.
    if (!std::isfinite(*result.measured_lufs)) {
        return {QStringLiteral("Project exported to '%1', but it is silent, so its loudness could "
                               "not be normalised.")
                    .arg(path),
                true};
    }
    QString message =
        QStringLiteral("Project exported to '%1' at %2 LUFS, %3 dBTP.")
            .arg(path, Level(*result.written_lufs), Level(result.written_dbtp.value_or(0.0)));
    message += QStringLiteral(" The mix measured %1 LUFS, %2 dBTP before.")
                   .arg(Level(*result.measured_lufs), Level(result.measured_dbtp.value_or(0.0)));
    return {message, false};
}

}  // namespace quorvin::marnic
