/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

// Command-line programs the device tests use as the outside world: sox writes
// test signals, the JACK example clients record ports and send clicks. Each
// inherits this process's environment, JACK_DEFAULT_SERVER included.

struct ToolResult {
    bool finished = false;  // false: it could not start or did not end in time
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs `program` to its end while Qt's event loop keeps running (the tick of the
// application under test goes on); killed after `timeoutMs`.
ToolResult RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

// A program started in the background and stopped when this object goes, so a
// failing test leaves no child process behind.
class BackgroundTool {
public:
    BackgroundTool(const QString& program, const QStringList& arguments);
    ~BackgroundTool();
    BackgroundTool(const BackgroundTool&) = delete;
    BackgroundTool& operator=(const BackgroundTool&) = delete;

    bool IsRunning() const;
    // Spins the event loop until the program ends by itself (false after `timeoutMs`).
    bool WaitForExit(int timeoutMs);
    int ExitCode() const;
    std::string Output() const;

private:
    std::unique_ptr<QProcess> process_;
};

// Spins the event loop until the JACK server lists `port` (false after `timeoutMs`).
bool WaitForJackPort(const std::string& port, int timeoutMs);
// Spins the event loop until `port` is connected to `other` (false after `timeoutMs`).
bool WaitForJackConnection(const std::string& port, const std::string& other, int timeoutMs);
