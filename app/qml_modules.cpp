// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_modules.h"

#include "project_view_model.h"
#include "qml_audio_engine.h"

// Written by Qt's build from the types' own declarations.
void qml_register_types_Marnic_ViewModels();
void qml_register_types_Marnic_Views();

namespace quorvin::marnic {

void load_qml_modules(ProjectViewModel& project, QmlAudioEngine& audio_engine) {
    QmlSingletonInstance<ProjectViewModel>::Set(&project);
    QmlSingletonInstance<QmlAudioEngine>::Set(&audio_engine);
    // Registering a module twice would list its types twice.
    static const bool registered = [] {
        qml_register_types_Marnic_ViewModels();
        qml_register_types_Marnic_Views();
        return true;
    }();
    (void)registered;
}

}  // namespace quorvin::marnic
