// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <csignal>

#include "termination_signal_watcher.h"

using quorvin::marnic::TerminationSignalWatcher;

namespace {

// Checks that TerminationSignalWatcher turns SIGTERM and SIGINT into one terminationRequested
// emission delivered by the event loop, and that destroying it restores whichever handlers were
// installed before it. RecordSignal is a plain C handler that writes the signal number here; the
// volatile sig_atomic_t type makes that write from a handler well defined.
volatile std::sig_atomic_t gPreviousHandlerSignal = 0;
extern "C" void RecordSignal(int signalNumber) {
    gPreviousHandlerSignal = signalNumber;
}

TEST(TerminationSignalWatcher, TerminationSignalsArriveAsOneQtSignalThroughTheEventLoop) {
    // A fresh watcher and spy per signal, so each count starts from zero.
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        TerminationSignalWatcher watcher;
        ASSERT_TRUE(watcher.IsWatching());
        QSignalSpy requested(&watcher, &TerminationSignalWatcher::terminationRequested);

        ASSERT_EQ(std::raise(signalNumber), 0);
        // Not from inside the handler: only the event loop delivers it.
        EXPECT_EQ(requested.count(), 0);
        // wait runs an event loop for up to 5000 ms until the emission arrives.
        EXPECT_TRUE(requested.wait(5000));
        EXPECT_EQ(requested.count(), 1);
    }
}

TEST(TerminationSignalWatcher, GivesThePreviousHandlersBackWhenDestroyed) {
    struct sigaction recording {};
    recording.sa_handler = &RecordSignal;
    sigemptyset(&recording.sa_mask);
    struct sigaction originalTerm {};
    struct sigaction originalInt {};
    // RecordSignal is installed before the watcher exists, and the original actions are kept for
    // restoring at the end.
    ASSERT_EQ(sigaction(SIGTERM, &recording, &originalTerm), 0);
    ASSERT_EQ(sigaction(SIGINT, &recording, &originalInt), 0);

    { TerminationSignalWatcher watcher; }
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        gPreviousHandlerSignal = 0;
        // raise returns only after the handler has run, so the check can follow at once.
        ASSERT_EQ(std::raise(signalNumber), 0);
        EXPECT_EQ(gPreviousHandlerSignal, signalNumber);
    }
    // Put back the original dispositions so later tests in the process see them again.
    sigaction(SIGTERM, &originalTerm, nullptr);
    sigaction(SIGINT, &originalInt, nullptr);
}

}  // namespace
