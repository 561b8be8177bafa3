/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QUrl>

#if defined(__APPLE__)
#include <QGuiApplication>
#else
#include <QApplication>
#endif

namespace quorvin::marnic {

#if defined(__APPLE__)
using ApplicationBase = QGuiApplication;
#else
// Qt.labs.platform's file and message dialogs fall back to Qt Widgets where the
// platform has no native ones; without a widget application they never open.
using ApplicationBase = QApplication;
#endif

// The GUI application object. It turns the desktop's file-open requests (a
// project opened from the file manager or dropped on the application's icon)
// into a signal, so they take the same path as a project named on the command line.
class Application : public ApplicationBase {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool event(QEvent* e) override;

Q_SIGNALS:
    void fileOpenEvent(QUrl path);
};

}  // namespace quorvin::marnic
