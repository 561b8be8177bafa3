/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvin::marnic {

// The process-wide Qt message handler: one line per message with its level tag
// and source location, debug and info on standard output, the rest on standard
// error. Keeps no state, so any thread that logs through Qt may enter it.
void qml_logger(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace quorvin::marnic
