// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QFileOpenEvent>
#include <QIcon>

namespace quorvin::marnic {

Application::Application(int& argc, char** argv) : ApplicationBase(argc, argv) {
    // The installed desktop entry's name: a desktop shell matches the windows to
    // it (its name, its icon). The icon comes from the icon theme, where the
    // install puts it; a build that is not installed has none.
    setDesktopFileName(QStringLiteral("app.morvane.Morvane"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("app.morvane.Morvane")));
}

bool Application::event(QEvent* e) {
    if (e->type() == QEvent::FileOpen) {
        Q_EMIT fileOpenEvent(static_cast<QFileOpenEvent*>(e)->url());
    }
    return ApplicationBase::event(e);
}

}  // namespace quorvin::marnic
