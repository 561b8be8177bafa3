/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// What the module "Marnic.Views" holds, told to the QML tools (qmllint) only:
// the application registers the same types itself, in its own order.
#include <QtQml/qqml.h>

#include "fades_overlay.h"
#include "level_meter_view.h"
#include "project_mini_map_view.h"
#include "qml_view_context.h"
#include "time_ruler_view.h"
#include "waveform_view.h"

namespace quorvin::marnic::qml_lint {

struct ViewContextDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::QmlViewContext)
    QML_NAMED_ELEMENT(ViewContext)
    QML_SINGLETON
};
struct WaveformViewDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::WaveformView)
    QML_NAMED_ELEMENT(WaveformView)
};
struct TimeRulerViewDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::TimeRulerView)
    QML_NAMED_ELEMENT(TimeRulerView)
};
struct ProjectMiniMapViewDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ProjectMiniMapView)
    QML_NAMED_ELEMENT(ProjectMiniMapView)
};
struct LevelMeterViewDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::LevelMeterView)
    QML_NAMED_ELEMENT(LevelMeterView)
};
struct FadesOverlayDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::FadesOverlay)
    QML_NAMED_ELEMENT(FadesOverlay)
};

}  // namespace quorvin::marnic::qml_lint
