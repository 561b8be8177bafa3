// SPDX-License-Identifier: GPL-3.0-or-later
#include "juce_event_loop_bridge.h"

#include <QMetaObject>
#include <algorithm>
#include <vector>

namespace quorvin::marnic {

JuceEventLoopBridge::JuceEventLoopBridge(QObject* parent) : QObject(parent) {
#if JUCE_LINUX || JUCE_BSD
    // Registers before the first sync, so that any descriptor JUCE adds or removes from now on
    // queues a resync and none slips between the two steps.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
#endif
    // The initial sync covers the descriptors JUCE already has. JUCE is initialised by the
    // juceInitialiser_ member, which is built before this body runs, so those descriptors exist by
    // now.
    SynchroniseNotifiers();
}

JuceEventLoopBridge::~JuceEventLoopBridge() {
#if JUCE_LINUX || JUCE_BSD
    // Deregisters first so no further change can queue a resync. Qt drops any queued call whose
    // context object is this one once it is destroyed.
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
#endif
    // Deletes the notifiers while the JUCE initialiser is still alive.
    notifiers_.clear();
}

#if JUCE_LINUX || JUCE_BSD
void JuceEventLoopBridge::fdCallbacksChanged() {
    // Queued rather than run directly, so the map is never changed inside a notifier's own
    // activation. The resync runs later on this object's thread.
    QMetaObject::invokeMethod(
        this, [this] { SynchroniseNotifiers(); }, Qt::QueuedConnection);
}
#endif

void JuceEventLoopBridge::SynchroniseNotifiers() {
#if JUCE_LINUX || JUCE_BSD
    const std::vector<int> fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (auto it = notifiers_.begin(); it != notifiers_.end();) {
        // This removal pass drops every notifier whose descriptor JUCE no longer watches.
        if (std::find(fds.begin(), fds.end(), it->first) == fds.end()) {
            // The notifier may be the one whose signal is being delivered.
            it->second->setEnabled(false);
            // release() takes the notifier out of the unique_ptr, so erasing the entry does not
            // delete it at once; deleteLater lets a signal in progress finish first.
            it->second.release()->deleteLater();
            it = notifiers_.erase(it);
        } else {
            ++it;
        }
    }
    // This adding pass gives each new descriptor one Read notifier; descriptors already in the map
    // keep theirs, so repeated syncs never duplicate them.
    for (const int fd : fds) {
        if (notifiers_.count(fd) != 0)
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this,
                [fd] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd); });
        notifiers_.emplace(fd, std::move(notifier));
    }
#endif
}

}  // namespace quorvin::marnic
