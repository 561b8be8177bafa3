/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

namespace quorvin::marnic {

// Turns SIGTERM and SIGINT (a session logging out, Ctrl+C in a terminal) into
// the Qt signal terminationRequested() on the thread that owns the watcher, so
// the application can save and leave its event loop as if its window had been
// closed, instead of dying with unsaved work. The signal handler only writes
// one byte into a pipe (async-signal-safe); a QSocketNotifier reads it from the
// event loop. One watcher at a time; the previous handlers come back when it goes.
class TerminationSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignalWatcher(QObject* parent = nullptr);
    ~TerminationSignalWatcher() override;
    TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
    TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

    // False when the pipe or the handlers could not be set up (the signals
    // then keep their previous behaviour).
    bool IsWatching() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void terminationRequested();

private:
    void DrainPipe();

    int readFd_ = -1;
    int writeFd_ = -1;
    struct sigaction previousTermAction_ {};
    struct sigaction previousIntAction_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvin::marnic
