// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <QUrl>

#include "application.h"

using quorvin::marnic::Application;

namespace {

Application& TheApplication() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

TEST(Application, TurnsFileOpenEventsIntoTheirSignalAndNothingElse) {
    QSignalSpy opened(&TheApplication(), &Application::fileOpenEvent);
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/x/My Show.morvane"));

    QFileOpenEvent fileOpen(project);
    QCoreApplication::sendEvent(&TheApplication(), &fileOpen);
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&TheApplication(), &other);

    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.front().front().toUrl(), project);
}

}  // namespace
