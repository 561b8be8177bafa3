/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <juce_events/juce_events.h>
#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace quorvin::marnic {

// Runs JUCE's message loop inside Qt's: JUCE is initialised on the calling (GUI)
// thread and every file descriptor of JUCE's event loop (its message queue, the
// X11 connection, plug-in editors' run loops) is watched by a QSocketNotifier,
// so hosted editors repaint and respond without a polling timer.
class JuceEventLoopBridge : public QObject
#if JUCE_LINUX || JUCE_BSD
    ,
                            private juce::LinuxEventLoopInternal::Listener
#endif
{
    Q_OBJECT

public:
    explicit JuceEventLoopBridge(QObject* parent = nullptr);
    ~JuceEventLoopBridge() override;

private:
#if JUCE_LINUX || JUCE_BSD
    // May be called from inside an fd callback or from another thread: the
    // notifiers are brought up to date from Qt's loop afterwards.
    void fdCallbacksChanged() override;
#endif
    void SynchroniseNotifiers();

    juce::ScopedJuceInitialiser_GUI juceInitialiser_;
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace quorvin::marnic
