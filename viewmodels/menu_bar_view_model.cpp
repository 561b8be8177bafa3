// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_bar_view_model.h"

#include "main_window_view_model.h"
#include "project_view_model.h"

namespace quorvin::marnic {

namespace {

// The size is passed explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The owner is also the Qt parent, so the items are deleted with the bar's model. A null action
// leaves the text empty, and enabled_ stays false until the first Refresh.
ActionItem::ActionItem(MenuBarViewModel& owner, const morvane::session::Action* action, bool recent)
    : QObject(&owner), owner_(owner), action_(action), recent_(recent) {
    if (action_ != nullptr)
        text_ = Text(action_->text);
}

QString ActionItem::GetId() const {
    return action_ != nullptr ? Text(action_->id) : QString();
}

QString ActionItem::GetShortcut() const {
    return action_ != nullptr ? Text(action_->shortcut) : QString();
}

void ActionItem::trigger() {
    if (action_ == nullptr)
        return;
    // The state may have moved since the last refresh (a key held down).
    Refresh(owner_.Context());
    // A command that is disabled after the refresh is dropped without any signal.
    if (enabled_)
        owner_.Run(*action_);
}

bool ActionItem::IsShortcutEnabled() const {
    // Both the item's state and the bar's menuOpen feed this, so SetMenuOpen re-emits changed for
    // every item.
    return enabled_ && !owner_.IsMenuOpen();
}

void ActionItem::Refresh(const morvane::session::ActionContext& context) {
    if (action_ == nullptr)
        return;
    const QString text = Text(morvane::session::TextOf(*action_, context));
    const bool enabled = morvane::session::IsEnabled(*action_, context);
    // Emits only when the text or enabled state actually moved, so a refresh at rest notifies
    // nothing.
    if (text == text_ && enabled == enabled_)
        return;
    text_ = text;
    enabled_ = enabled;
    Q_EMIT changed();
}

MenuBarViewModel::MenuBarViewModel(QObject* parent) : QObject(parent) {
    // Every menu and both recent lists are built once here. The closing Refresh sets the first
    // texts and enabled states from a context with no project.
    for (const morvane::session::ActionMenu& menu : morvane::session::ActionMenus()) {
        menus_.append(
            new ActionMenuSection(Text(menu.id), Text(menu.title), Entries(menu.entries), this));
    }
    recentBefore_ = Entries(morvane::session::RecentActionsBefore());
    recentAfter_ = Entries(morvane::session::RecentActionsAfter());
    Refresh();
}

QList<ActionItem*> MenuBarViewModel::Entries(std::span<const std::string_view> ids) {
    QList<ActionItem*> entries;
    for (const std::string_view id : ids) {
        // A null result from FindAction makes the item a separator, unless the id is the
        // recent-projects place.
        auto* item = new ActionItem(*this, morvane::session::FindAction(id),
                                    id == morvane::session::kRecentProjects);
        entries.append(item);
        // items_ holds every entry of every list; Refresh, action and SetMenuOpen walk it.
        items_.append(item);
    }
    return entries;
}

void MenuBarViewModel::SetMenuOpen(bool open) {
    if (open == menuOpen_)
        return;
    menuOpen_ = open;
    Q_EMIT menuOpenChanged();
    // Text and enabled did not change, but shortcutEnabled depends on menuOpen, so every item must
    // notify.
    for (ActionItem* item : items_)
        Q_EMIT item->changed();
}

void MenuBarViewModel::SetProject(ProjectViewModel* project) {
    if (project == project_)
        return;
    // The old project's connections are cut first so its signals stop refreshing this bar. The new
    // project's state, exporter and transport signals are then connected.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    project_ = project;
    if (project_) {
        for (const auto signal :
             {&ProjectViewModel::canUndoChanged, &ProjectViewModel::canRedoChanged,
              &ProjectViewModel::canPasteChanged, &ProjectViewModel::hasSelectedClipsChanged,
              &ProjectViewModel::selectionRegionOnChanged}) {
            connections_.push_back(connect(project_, signal, this, &MenuBarViewModel::Refresh));
        }
        connections_.push_back(connect(project_->GetExporter(), &ExportViewModel::progressChanged,
                                       this, &MenuBarViewModel::Refresh));
        for (const auto signal :
             {&TransportViewModel::isPlayingChanged, &TransportViewModel::isRecordingChanged}) {
            connections_.push_back(
                connect(project_->GetTransport(), signal, this, &MenuBarViewModel::Refresh));
        }
    }
    // Refresh runs for a null project too, so the items drop back to the no-project context.
    Refresh();
    Q_EMIT projectChanged();
}

void MenuBarViewModel::SetRecentProjectCount(int count) {
    if (count == recentProjectCount_)
        return;
    recentProjectCount_ = count;
    Refresh();
    Q_EMIT recentProjectCountChanged();
}

morvane::session::ActionContext MenuBarViewModel::Context() const {
    morvane::session::ActionContext context;
    context.has_recent_projects = recentProjectCount_ > 0;
    // Without a project only has_recent_projects is set; the other fields keep ActionContext's
    // defaults.
    if (!project_)
        return context;
    context.recording = project_->GetIsRecording();
    context.playing = project_->GetIsPlaying();
    context.can_undo = project_->GetCanUndo();
    context.can_redo = project_->GetCanRedo();
    context.can_paste = project_->GetCanPaste();
    context.has_selection = project_->GetSelectionRegionOn() || project_->GetHasSelectedClips();
    // A progress of zero or more means an export is running; a negative value means idle.
    context.exporting = project_->GetExporter()->GetProgress() >= 0.0;
    return context;
}

void MenuBarViewModel::Refresh() {
    const morvane::session::ActionContext context = Context();
    for (ActionItem* item : items_)
        item->Refresh(context);
}

ActionItem* MenuBarViewModel::action(const QString& id) const {
    // Linear search; the first item whose id matches wins.
    for (ActionItem* item : items_) {
        if (item->GetId() == id)
            return item;
    }
    return nullptr;
}

void MenuBarViewModel::trigger(const QString& id) {
    if (ActionItem* item = action(id))
        item->trigger();
}

// Dispatch order matters: project commands first, then the window's play and record toggles, and
// every id left over is emitted as triggered. With no project or no window, those commands reach
// triggered too.
void MenuBarViewModel::Run(const morvane::session::Action& action) {
    const std::string_view id = action.id;
    ProjectViewModel* project = project_;
    if (project != nullptr) {
        // A time region, when there is one, is what the edit commands act on: the
        // tracks area that shows it runs them.
        if (!project->GetSelectionRegionOn()) {
            if (id == "edit.copy")
                return project->copySelectedClips();
            if (id == "edit.cut")
                return project->cutSelectedClips();
            if (id == "edit.delete") {
                // Delete removes the selected clips and then the selected chapter, both in one
                // command.
                project->deleteAllSelectedClips();
                return project->deleteSelectedChapter();
            }
        }
        if (id == "edit.undo")
            return project->undo();
        if (id == "edit.redo")
            return project->redo();
        if (id == "edit.paste")
            return project->pasteSelectedClips();
        if (id == "clips.split-at-playhead")
            return project->splitClipsAtPlayhead(true);
        if (id == "clips.split-all-at-playhead")
            return project->splitClipsAtPlayhead(false);
        if (id == "clips.level")
            return project->GetLeveller()->levelClips();
        // Each nudge id maps to a signed shift: "control.back-10s" moves the playhead by -10
        // seconds.
        const struct {
            std::string_view id;
            double seconds;
        } nudges[] = {{"control.back-1s", -1.0},
                      {"control.forward-1s", 1.0},
                      {"control.back-10s", -10.0},
                      {"control.forward-10s", 10.0}};
        for (const auto& nudge : nudges) {
            if (id == nudge.id)
                return project->GetTransport()->nudgePlayhead(nudge.seconds);
        }
    }
    if (window_ != nullptr) {
        if (id == "control.play")
            return window_->togglePlayback();
        if (id == "control.record")
            return window_->toggleRecording();
    }
    Q_EMIT triggered(Text(id));
}

}  // namespace quorvin::marnic
