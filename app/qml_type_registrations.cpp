// SPDX-License-Identifier: GPL-3.0-or-later
#include "qml_type_registrations.h"

#include <QtQml>

#include "audio_plugin_list_view_model.h"
#include "chapter_list_view_model.h"
#include "chapter_track_view_model.h"
#include "chapter_view_model.h"
#include "clip_list_view_model.h"
#include "clip_view_model.h"
#include "dropped_file_filter.h"
#include "enumerations.h"
#include "fades_overlay.h"
#include "file_chooser.h"
#include "level_meter_view.h"
#include "main_window_view_model.h"
#include "menu_bar_view_model.h"
#include "meters_view_model.h"
#include "plugin_slot_data_adaptor.h"
#include "preferences_view_model.h"
#include "project_mini_map_view.h"
#include "project_view_model.h"
#include "qml_audio_engine.h"
#include "qml_view_context.h"
#include "recent_file_list_view_model.h"
#include "time_ruler_view.h"
#include "timeline_state.h"
#include "track_list_view_model.h"
#include "track_view_model.h"
#include "visible_clip_filter.h"
#include "waveform_view.h"

namespace quorvin::marnic {

namespace {
// The reason QML reports if code tries to instantiate one of the three enumeration holders
// registered at the end.
constexpr const char* kEnumReason = "Not creatable as it is an enum type.";

}  // namespace

// The three references are stored as pointers by the singleton registrations, so each object must
// outlive every QML engine that loads these modules; every type goes in at version 1.0.
void register_qml_types(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                        ProjectViewModel& project) {
    // The view context is handed to QML as an existing object: every engine sees this same
    // instance under ViewContext.
    qmlRegisterSingletonInstance("Marnic.Views", 1, 0, "ViewContext", &view_context);
    // Painted views, each instantiated by QML through its default constructor wherever a file
    // declares one.
    qmlRegisterType<WaveformView>("Marnic.Views", 1, 0, "WaveformView");
    qmlRegisterType<TimeRulerView>("Marnic.Views", 1, 0, "TimeRulerView");
    qmlRegisterType<ProjectMiniMapView>("Marnic.Views", 1, 0, "ProjectMiniMapView");
    qmlRegisterType<FadesOverlay>("Marnic.Views", 1, 0, "FadesOverlay");
    qmlRegisterType<LevelMeterView>("Marnic.Views", 1, 0, "LevelMeterView");
    // AudioEngine and Project are likewise existing objects, the ones the caller built before any
    // QML is loaded.
    qmlRegisterSingletonInstance("Marnic.ViewModels", 1, 0, "AudioEngine", &audio_engine);
    qmlRegisterSingletonInstance("Marnic.ViewModels", 1, 0, "Project", &project);
    // Unlike the other singletons, Timeline is made on demand: the callback returns a new
    // TimelineState for each QML engine, which takes ownership of it, so two engines never share
    // one.
    qmlRegisterSingletonType<TimelineState>(
        "Marnic.ViewModels", 1, 0, "Timeline",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new TimelineState(); });
    // Creatable view models: each QML declaration of one makes a fresh instance owned by the QML
    // engine.
    qmlRegisterType<AudioPluginListViewModel>("Marnic.ViewModels", 1, 0,
                                              "AudioPluginListViewModel");
    qmlRegisterType<ChapterListViewModel>("Marnic.ViewModels", 1, 0, "ChapterListViewModel");
    qmlRegisterType<ChapterTrackViewModel>("Marnic.ViewModels", 1, 0, "ChapterTrackViewModel");
    qmlRegisterType<ClipListViewModel>("Marnic.ViewModels", 1, 0, "ClipListViewModel");
    qmlRegisterType<DroppedFileFilter>("Marnic.ViewModels", 1, 0, "DroppedFileFilter");
    qmlRegisterType<FileChooser>("Marnic.ViewModels", 1, 0, "FileChooser");
    qmlRegisterType<RecentFileListViewModel>("Marnic.ViewModels", 1, 0, "RecentFileListViewModel");
    qmlRegisterType<PreferencesViewModel>("Marnic.ViewModels", 1, 0, "PreferencesViewModel");
    qmlRegisterType<TrackListViewModel>("Marnic.ViewModels", 1, 0, "TrackListViewModel");
    qmlRegisterType<MainWindowViewModel>("Marnic.ViewModels", 1, 0, "MainWindowViewModel");
    qmlRegisterType<MenuBarViewModel>("Marnic.ViewModels", 1, 0, "MenuBarViewModel");
    qmlRegisterType<VisibleClipFilter>("Marnic.ViewModels", 1, 0, "VisibleClipFilter");
    // Handed out by list models and the project, named so that QML can declare
    // typed properties of them.
    const QString handed_out = QStringLiteral("Created by its list model or the project.");
    // All seven uncreatable types share one reason text; QML may still use them as property types
    // and read the instances the models hand out.
    qmlRegisterUncreatableType<PluginSlotDataAdaptor>("Marnic.ViewModels", 1, 0,
                                                      "PluginSlotDataAdaptor", handed_out);
    qmlRegisterUncreatableType<MetersViewModel>("Marnic.ViewModels", 1, 0, "MetersViewModel",
                                                handed_out);
    qmlRegisterUncreatableType<ActionItem>("Marnic.ViewModels", 1, 0, "ActionItem", handed_out);
    qmlRegisterUncreatableType<ActionMenuSection>("Marnic.ViewModels", 1, 0, "ActionMenuSection",
                                                  handed_out);
    qmlRegisterUncreatableType<TrackViewModel>("Marnic.ViewModels", 1, 0, "TrackViewModel",
                                               handed_out);
    qmlRegisterUncreatableType<ClipViewModel>("Marnic.ViewModels", 1, 0, "ClipViewModel",
                                              handed_out);
    qmlRegisterUncreatableType<ChapterViewModel>("Marnic.ViewModels", 1, 0, "ChapterViewModel",
                                                 handed_out);
    // Enumerations only: their holders are gadgets, registered by their meta-objects.
    qmlRegisterUncreatableMetaObject(SelectionStyleClass::staticMetaObject, "Marnic.ViewModels", 1,
                                     0, "SelectionStyle", kEnumReason);
    // Each enumeration holder is registered by its static meta-object, so QML reads its values as
    // qualified names such as PromptMessageType.<value> but can never create one.
    qmlRegisterUncreatableMetaObject(PromptMessageTypeClass::staticMetaObject, "Marnic.ViewModels",
                                     1, 0, "PromptMessageType", kEnumReason);
    // Last registration; a type added to either module also needs its declaration in the qml_lint
    // headers so the QML tools know of it.
    qmlRegisterUncreatableMetaObject(ProjectFileIOStateClass::staticMetaObject, "Marnic.ViewModels",
                                     1, 0, "ProjectFileIOState", kEnumReason);
}

}  // namespace quorvin::marnic
