// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_logger.h"

#include <cstdio>
#include <string>

namespace quorvin::marnic {

void qml_logger(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* tag = nullptr;
    FILE* stream = nullptr;
    switch (type) {
        case QtDebugMsg:
            tag = "[DEBUG]";
            stream = stdout;
            break;
        case QtInfoMsg:
            tag = "[INFO]";
            stream = stdout;
            break;
        case QtWarningMsg:
            tag = "[WARN]";
            stream = stderr;
            break;
        case QtCriticalMsg:
            tag = "[ERROR]";
            stream = stderr;
            break;
        case QtFatalMsg:
            tag = "[FATAL]";
            stream = stderr;
            break;
    }
    if (tag == nullptr)
        return;

    const char* function = context.function != nullptr ? context.function : "";
    std::string line = tag;
    line += ' ';
    line += message.toLocal8Bit().toStdString();
    line += " (";
    line += context.file != nullptr ? context.file : "";
    line += ':';
    line += std::to_string(context.line);
    if (*function != '\0') {
        line += ", ";
        line += function;
    }
    line += ")\n";
    // One write per line, newline included, so lines from different threads do
    // not interleave; the flush keeps the order with the application's own lines.
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace quorvin::marnic
