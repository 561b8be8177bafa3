/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QObject>

namespace quorvin::marnic {
class ProjectViewModel;
}

namespace quorvin::marnic::test {

// What the 5-second autosave timer does in the application, on demand, and
// whether its file is there: QML tests have no timer of that kind and no files.
class AutoSaveProbe : public QObject {
    Q_OBJECT

public:
    explicit AutoSaveProbe(ProjectViewModel& project, QObject* parent = nullptr);

    Q_INVOKABLE void performAutoSave();
    Q_INVOKABLE bool autoSaveExists() const;

private:
    ProjectViewModel& project_;
};

}  // namespace quorvin::marnic::test
