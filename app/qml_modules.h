/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace quorvin::marnic {

class ProjectViewModel;
class QmlAudioEngine;

// Makes the modules the QML user interface imports ("Marnic.ViewModels" and
// "Marnic.Views") known to QML, with `project` and `audio_engine` as the
// "Project" and "AudioEngine" singletons. The types themselves are declared in
// their own classes. Call it before loading any QML; calling it again hands QML
// new singleton objects for the engines created after it.
void load_qml_modules(ProjectViewModel& project, QmlAudioEngine& audio_engine);

}  // namespace quorvin::marnic
