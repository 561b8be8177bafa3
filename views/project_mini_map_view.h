/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickPaintedItem>

#include "project_view_model.h"

namespace quorvin::marnic {

// A miniature of the whole project in the footer: one thin row per track and
// one rectangle per clip, coloured by state (normal, selected, recording). It
// reads the model afresh at every paint; QML repaints it from a timer.
class ProjectMiniMapView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)

public:
    static constexpr QRgb kNormalClipColor = 0xFF5063E7;
    static constexpr QRgb kSelectedClipColor = 0xFF54CD7A;
    static constexpr QRgb kRecordingClipColor = 0xFFFF6E6E;
    static constexpr QRgb kSeparatorColor = 0xFF18171C;

    explicit ProjectMiniMapView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);

Q_SIGNALS:
    void projectChanged();

private:
    // Guarded: the project view model belongs to start-up.
    QPointer<ProjectViewModel> project_;
};

}  // namespace quorvin::marnic
