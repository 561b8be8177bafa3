// SPDX-License-Identifier: GPL-3.0-or-later
#include "external_tools.h"

#include <QTest>
#include <algorithm>

#include "jack_test_support.h"

ToolResult RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    BackgroundTool tool(program, arguments);
    ToolResult result;
    result.finished = tool.WaitForExit(timeoutMs);
    result.exitCode = tool.ExitCode();
    result.output = tool.Output();
    return result;
}

BackgroundTool::BackgroundTool(const QString& program, const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(program, arguments);
    // waitForStarted blocks for up to 30 s without spinning the event loop, and its result is not
    // checked here.
    process_->waitForStarted(30000);
}

// This returns early when the program has already ended by itself, so only a program still running
// is stopped.
BackgroundTool::~BackgroundTool() {
    if (process_->state() == QProcess::NotRunning)
        return;
    // terminate asks the program to end. kill follows only if it is still alive after 10 s.
    process_->terminate();
    if (!process_->waitForFinished(10000)) {
        process_->kill();
        process_->waitForFinished(10000);
    }
}

bool BackgroundTool::IsRunning() const {
    return process_->state() != QProcess::NotRunning;
}

bool BackgroundTool::WaitForExit(int timeoutMs) {
    // qWaitFor processes events between its checks: the caller's timers keep firing.
    return QTest::qWaitFor([this] { return process_->state() == QProcess::NotRunning; }, timeoutMs);
}

int BackgroundTool::ExitCode() const {
    // -1 covers both a program still running and one that crashed. RunTool reads this before the
    // destructor stops a timed-out program, so a timeout yields -1.
    if (process_->state() != QProcess::NotRunning || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

std::string BackgroundTool::Output() const {
    // Both channels are merged, so this returns stdout and stderr interleaved. readAll consumes
    // what it returns, so a second call gives only newer output.
    return process_->readAll().toStdString();
}

bool WaitForJackPort(const std::string& port, int timeoutMs) {
    // Each check runs jack_lsp anew through JackConnections, so a port counts as soon as it is
    // listed, connected or not.
    return QTest::qWaitFor([&] { return JackConnections().count(port) != 0; }, timeoutMs);
}

bool WaitForJackConnection(const std::string& port, const std::string& other, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            const auto connections = JackConnections();
            const auto found = connections.find(port);
            return found != connections.end() &&
                   std::find(found->second.begin(), found->second.end(), other) !=
                       found->second.end();
        },
        timeoutMs);
}
