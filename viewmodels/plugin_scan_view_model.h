/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace quorvin::marnic {

class AudioPluginScanner;

// The plug-in scan as the effects and preferences windows show it (the QML
// property Project.pluginScan): whether one runs, and starting or stopping it.
// The scanner does the work in its own processes; the project's tick asks it how
// far it got. Main thread only.
class PluginScanViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")
    Q_PROPERTY(bool inProgress READ IsInProgress NOTIFY inProgressChanged)

public:
    explicit PluginScanViewModel(AudioPluginScanner& scanner) : scanner_(scanner) {}

    bool IsInProgress() const { return inProgress_; }
    // Scans the usual plug-in folders again, with the scanner program beside the
    // application; the list and the plug-ins that failed are kept for the next start.
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    // The tick: a finished scan is told.
    void Update();

Q_SIGNALS:
    void inProgressChanged();
    // The list of known plug-ins was written anew.
    void finished();

private:
    AudioPluginScanner& scanner_;
    bool inProgress_ = false;
};

}  // namespace quorvin::marnic
