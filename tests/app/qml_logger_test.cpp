// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QtGlobal>
#include <string>
#include <vector>

#include "captured_output.h"
#include "qml_logger.h"

using quorvin::marnic::qml_logger;

namespace {

// Drives qml_logger, the Qt message handler, both by direct calls and after installing it with
// qInstallMessageHandler, and checks what lands on standard output and standard error. Log builds
// a QMessageLogContext from a source location, captures both streams around one call and returns
// their text as a Written pair. The expectations fix the format: debug and info go to out,
// warning, critical and fatal to err, each as one line "[LEVEL] message (file:line, function)",
// with ", function" left out when the function is null or empty.
struct Written {
    std::string out;
    std::string err;
};

Written Log(QtMsgType type, const char* file, int line, const char* function,
            const QString& message) {
    CapturedOutput out(1);
    CapturedOutput err(2);
    // The category is always "default", and no expected line contains it, so the handler's
    // handling of categories is not covered here.
    qml_logger(type, QMessageLogContext(file, line, function, "default"), message);
    return {out.Text(), err.Text()};
}

TEST(QmlLogger, WritesOneTaggedLineWithItsSourceToTheLevelsStream) {
    struct Case {
        QtMsgType type;
        const char* file;
        int line;
        const char* function;
        std::string expectedOut;
        std::string expectedErr;
    };
    // A null file prints as an empty name before the colon, which is why the last case expects
    // "(:0)".
    const std::vector<Case> cases = {
        {QtDebugMsg, "a.cpp", 12, "f", "[DEBUG] hello (a.cpp:12, f)\n", ""},
        {QtInfoMsg, "a.cpp", 12, "f", "[INFO] hello (a.cpp:12, f)\n", ""},
        {QtWarningMsg, "a.cpp", 12, "f", "", "[WARN] hello (a.cpp:12, f)\n"},
        {QtCriticalMsg, "a.cpp", 12, "f", "", "[ERROR] hello (a.cpp:12, f)\n"},
        // Reported, not acted on: aborting is Qt's business after the handler returns.
        {QtFatalMsg, "a.cpp", 12, "f", "", "[FATAL] hello (a.cpp:12, f)\n"},
        // Release builds of Qt give no function and no file.
        {QtDebugMsg, "qrc:/MainWindow.qml", 7, nullptr, "[DEBUG] hello (qrc:/MainWindow.qml:7)\n",
         ""},
        {QtWarningMsg, "b.cpp", 3, "", "", "[WARN] hello (b.cpp:3)\n"},
        {QtInfoMsg, nullptr, 0, nullptr, "[INFO] hello (:0)\n", ""},
    };
    for (const Case& c : cases) {
        // Exactly one of the two expected strings is non-empty in every case, so the concatenation
        // labels a failure with the one line that was expected.
        SCOPED_TRACE(c.expectedOut + c.expectedErr);
        const Written written = Log(c.type, c.file, c.line, c.function, QStringLiteral("hello"));
        EXPECT_EQ(written.out, c.expectedOut);
        EXPECT_EQ(written.err, c.expectedErr);
    }
}

TEST(QmlLogger, KeepsTheMessageTextAsItIs) {
    const Written written =
        Log(QtWarningMsg, "c.qml", 1, nullptr, QStringLiteral("Grüße: 100% (a) [b] %1 \\n"));
    // The "%1", "%" and the literal backslash-n come out unchanged: the message is not used as a
    // format string or escaped, and the non-ASCII letters keep the same bytes as the std::string
    // literal.
    EXPECT_EQ(written.err, "[WARN] Grüße: 100% (a) [b] %1 \\n (c.qml:1)\n");
}

TEST(QmlLogger, DropsMessagesOfAnUnknownLevel) {
    const Written written =
        Log(static_cast<QtMsgType>(42), "a.cpp", 1, "f", QStringLiteral("hello"));
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, "");
}

TEST(QmlLogger, ReceivesQtsMessagesOnceInstalled) {
    // The previous handler is kept and put back below; otherwise every later test would run with
    // qml_logger installed.
    const QtMessageHandler previous = qInstallMessageHandler(&qml_logger);
    CapturedOutput err(2);
    // qWarning formats "%d" itself, so the handler receives the finished text "installed 1".
    qWarning("installed %d", 1);
    qInstallMessageHandler(previous);
    const std::string text = err.Text();
    // rfind from position 0 tests only the prefix: the location that follows depends on how Qt was
    // built, so only the prefix and the final newline are fixed.
    EXPECT_EQ(text.rfind("[WARN] installed 1 (", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
