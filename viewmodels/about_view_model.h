/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "project_view_model.h"

namespace quorvin::marnic {

// What the About window shows: the version, the build, the copyright, and the
// open-source licences document. A document that cannot be shown is said in the
// footer, through the project.
class AboutViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project MEMBER project_ NOTIFY projectChanged)
    Q_PROPERTY(QString version READ GetVersion CONSTANT)
    Q_PROPERTY(QString build READ GetBuild CONSTANT)
    Q_PROPERTY(QString copyright READ GetCopyright CONSTANT)

public:
    using QObject::QObject;

    static QString GetVersion();
    static QString GetBuild();
    static QString GetCopyright();
    Q_INVOKABLE void showOpenSourceLicenses();

Q_SIGNALS:
    void projectChanged();

private:
    QPointer<ProjectViewModel> project_;
};

}  // namespace quorvin::marnic
