/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

// What the module "Marnic.ViewModels" holds, told to the QML tools (qmllint)
// only: the application registers the same types itself, in its own order.
#include <QtQml/qqml.h>

#include "audio_plugin_list_view_model.h"
#include "chapter_list_view_model.h"
#include "chapter_track_view_model.h"
#include "chapter_view_model.h"
#include "clip_list_view_model.h"
#include "clip_view_model.h"
#include "dropped_file_filter.h"
#include "enumerations.h"
#include "file_chooser.h"
#include "main_window_view_model.h"
#include "menu_bar_view_model.h"
#include "meters_view_model.h"
#include "plugin_slot_data_adaptor.h"
#include "preferences_view_model.h"
#include "project_view_model.h"
#include "qml_audio_engine.h"
#include "recent_file_list_view_model.h"
#include "timeline_state.h"
#include "track_list_view_model.h"
#include "track_view_model.h"
#include "visible_clip_filter.h"

namespace quorvin::marnic::qml_lint {

// QML_FOREIGN attaches the QML name to QmlAudioEngine from outside that class, so the tools read
// AudioEngine as a singleton of that type.
struct AudioEngineDeclaration {
    // Q_GADGET gives the plain struct the static meta-object the QML_ macros need, without making
    // it a QObject.
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::QmlAudioEngine)
    QML_NAMED_ELEMENT(AudioEngine)
    QML_SINGLETON
};
// Matches the application's Project singleton, the ProjectViewModel that main builds and hands to
// load_qml_modules.
struct ProjectDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ProjectViewModel)
    QML_NAMED_ELEMENT(Project)
    QML_SINGLETON
};

// Declared a singleton like the others, though register_qml_types builds a new TimelineState for
// each QML engine instead of sharing one object.
struct TimelineDeclaration {
    // Each declaration in this header needs its own Q_GADGET, since the QML_ macros attach to the
    // enclosing struct's meta-object.
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::TimelineState)
    QML_NAMED_ELEMENT(Timeline)
    QML_SINGLETON
};

// From here to MenuBarViewModel: creatable types, so QML files may declare instances of them under
// these names.
struct AudioPluginListViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::AudioPluginListViewModel)
    QML_NAMED_ELEMENT(AudioPluginListViewModel)
};
struct ChapterListViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ChapterListViewModel)
    QML_NAMED_ELEMENT(ChapterListViewModel)
};
struct ChapterTrackViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ChapterTrackViewModel)
    QML_NAMED_ELEMENT(ChapterTrackViewModel)
};
struct ClipListViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ClipListViewModel)
    QML_NAMED_ELEMENT(ClipListViewModel)
};
struct DroppedFileFilterDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::DroppedFileFilter)
    QML_NAMED_ELEMENT(DroppedFileFilter)
};
// Each name must be the one register_qml_types uses, or qmllint and the running application see
// different types.
struct FileChooserDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::FileChooser)
    QML_NAMED_ELEMENT(FileChooser)
};
struct RecentFileListViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::RecentFileListViewModel)
    QML_NAMED_ELEMENT(RecentFileListViewModel)
};
struct PreferencesViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::PreferencesViewModel)
    QML_NAMED_ELEMENT(PreferencesViewModel)
};
struct TrackListViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::TrackListViewModel)
    QML_NAMED_ELEMENT(TrackListViewModel)
};
struct VisibleClipFilterDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::VisibleClipFilter)
    QML_NAMED_ELEMENT(VisibleClipFilter)
};
struct MainWindowViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::MainWindowViewModel)
    QML_NAMED_ELEMENT(MainWindowViewModel)
};
struct MenuBarViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::MenuBarViewModel)
    QML_NAMED_ELEMENT(MenuBarViewModel)
};

// Reached through models' roles and properties, never created in QML, but named
// so that QML can declare typed properties of them.
struct MetersViewModelDeclaration {
    // QML_UNCREATABLE lets QML name MetersViewModel as a property type while rejecting any attempt
    // to instantiate it, with this text as the reason.
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::MetersViewModel)
    QML_NAMED_ELEMENT(MetersViewModel)
    QML_UNCREATABLE("Created by the project.")
};
struct ActionItemDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ActionItem)
    QML_NAMED_ELEMENT(ActionItem)
    QML_UNCREATABLE("Created by the menu bar's model.")
};
struct ActionMenuSectionDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ActionMenuSection)
    QML_NAMED_ELEMENT(ActionMenuSection)
    QML_UNCREATABLE("Created by the menu bar's model.")
};
// TrackViewModel through PluginSlotDataAdaptor carry the same reason text that register_qml_types
// passes as handed_out.
struct TrackViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::TrackViewModel)
    QML_NAMED_ELEMENT(TrackViewModel)
    QML_UNCREATABLE("Created by its list model or the project.")
};
struct ClipViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ClipViewModel)
    QML_NAMED_ELEMENT(ClipViewModel)
    QML_UNCREATABLE("Created by its list model or the project.")
};
struct ChapterViewModelDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::ChapterViewModel)
    QML_NAMED_ELEMENT(ChapterViewModel)
    QML_UNCREATABLE("Created by its list model or the project.")
};
struct PluginSlotDataAdaptorDeclaration {
    Q_GADGET
    QML_FOREIGN(quorvin::marnic::PluginSlotDataAdaptor)
    QML_NAMED_ELEMENT(PluginSlotDataAdaptor)
    QML_UNCREATABLE("Created by its list model or the project.")
};

// Enumerations only: described like namespaces, so the tools read their values.
struct SelectionStyleDeclaration {
    // QML_FOREIGN_NAMESPACE reads only the enumerations of SelectionStyleClass's meta-object, so
    // QML sees SelectionStyle as a holder of values with no instances.
    Q_GADGET
    QML_FOREIGN_NAMESPACE(quorvin::marnic::SelectionStyleClass)
    QML_NAMED_ELEMENT(SelectionStyle)
};
// Same form for PromptMessageTypeClass; register_qml_types registers its meta-object with
// qmlRegisterUncreatableMetaObject under the same name.
struct PromptMessageTypeDeclaration {
    Q_GADGET
    QML_FOREIGN_NAMESPACE(quorvin::marnic::PromptMessageTypeClass)
    QML_NAMED_ELEMENT(PromptMessageType)
};
// Third enumeration holder; the three names here match the three uncreatable meta-objects the
// application registers.
struct ProjectFileIOStateDeclaration {
    Q_GADGET
    QML_FOREIGN_NAMESPACE(quorvin::marnic::ProjectFileIOStateClass)
    QML_NAMED_ELEMENT(ProjectFileIOState)
};

}  // namespace quorvin::marnic::qml_lint
