/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace quorvin::marnic {

class ProjectViewModel;
class QmlAudioEngine;
class QmlViewContext;

// Registers the modules the QML user interface imports ("Marnic.ViewModels" and
// "Marnic.Views"): the three long-lived objects as singletons, the view models and
// painted views as creatable types, the enumerations. The executable and the QML
// tests call it once, before loading any QML.
void register_qml_types(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                        ProjectViewModel& project);

}  // namespace quorvin::marnic
