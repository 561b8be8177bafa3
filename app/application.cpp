#include "application.h"

#include <QFileOpenEvent>

namespace quorvin::marnic {

Application::Application(int& argc, char** argv) : ApplicationBase(argc, argv) {}

bool Application::event(QEvent* e) {
    if (e->type() == QEvent::FileOpen) {
        Q_EMIT fileOpenEvent(static_cast<QFileOpenEvent*>(e)->url());
    }
    return ApplicationBase::event(e);
}

}  // namespace quorvin::marnic
