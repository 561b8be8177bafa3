/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QChar>
#include <QString>
#include <cstddef>

namespace quorvin::marnic {

// A number as the window writes it: `decimals` places and a real minus sign
// ("−19", "−50"), not a hyphen.
inline QString NumberText(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(u'-'))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

// "1 clip", "3 clips".
inline QString CountText(std::size_t count, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

}  // namespace quorvin::marnic
