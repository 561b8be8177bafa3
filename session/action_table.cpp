// SPDX-License-Identifier: GPL-3.0-or-later
#include "action_table.h"

#include <algorithm>
#include <array>

namespace morvane::session {

namespace {

using Context = ActionContext;

bool Always(const Context&) {
    return true;
}
// What changes the project waits while a take is recorded.
bool NotRecording(const Context& c) {
    return !c.recording;
}
bool HasRecent(const Context& c) {
    return c.has_recent_projects;
}
bool CanExport(const Context& c) {
    // One export at a time: the footer offers to cancel the one under way.
    return !c.recording && !c.exporting;
}
// Undo and redo also wait while a take is recorded, as do copy, paste and the clip commands.
bool CanUndo(const Context& c) {
    return c.can_undo && !c.recording;
}
bool CanRedo(const Context& c) {
    return c.can_redo && !c.recording;
}
bool CanCopy(const Context& c) {
    // Copy, Cut and Delete share this rule: each needs a selection.
    return c.has_selection && !c.recording;
}
bool CanPaste(const Context& c) {
    return c.can_paste && !c.recording;
}
bool Playing(const Context& c) {
    return c.playing;
}
bool Recording(const Context& c) {
    return c.recording;
}

// Table order here, not menu order, is what Actions() hands out; kMenus gives the menus' order.
// Every entry has an enabled rule, which IsEnabled calls unchecked; only play and record name an
// active rule, and both stay enabled at all times.
constexpr std::array kActions = {
    Action{"file.new", "New Project", "Ctrl+N", Always},
    Action{"file.open", "Open…", "Ctrl+O", Always},
    Action{"file.reopen-last", "Reopen Last Project", "Ctrl+Shift+O", HasRecent},
    Action{"file.clear-recent", "Clear", "", HasRecent},
    Action{"file.save", "Save", "Ctrl+S", Always},
    Action{"file.save-as", "Save As…", "Ctrl+Shift+S", Always},
    Action{"file.import", "Import…", "Ctrl+I", NotRecording},
    Action{"file.export", "Export…", "Ctrl+Shift+E", CanExport},
    Action{"file.quit", "Quit", "Ctrl+Q", Always},
    Action{"edit.undo", "Undo", "Ctrl+Z", CanUndo},
    Action{"edit.redo", "Redo", "Ctrl+Shift+Z", CanRedo},
    Action{"edit.copy", "Copy", "Ctrl+C", CanCopy},
    Action{"edit.cut", "Cut", "Ctrl+X", CanCopy},
    Action{"edit.paste", "Paste", "Ctrl+V", CanPaste},
    Action{"edit.delete", "Delete", "Backspace", CanCopy},
    Action{"edit.preferences", "Preferences", "Ctrl+,", Always},
    Action{"clips.select-all", "Select All", "Ctrl+A", NotRecording},
    Action{"clips.select-from-playhead", "Select All From Playhead", "Ctrl+Shift+A", NotRecording},
    Action{"clips.split-at-playhead", "Split Selected at Playhead", "Ctrl+T", NotRecording},
    Action{"clips.split-all-at-playhead", "Split All at Playhead", "Ctrl+Shift+T", NotRecording},
    Action{"clips.level", "Level Clips", "", NotRecording},
    Action{"clips.shorten-pauses", "Shorten Pauses…", "", NotRecording},
    Action{"control.play", "Play", "Space", Always, "Stop", Playing},
    Action{"control.record", "Start Recording", "Ctrl+R", Always, "Stop Recording", Recording},
    Action{"control.seek-start", "Seek to Start", "Ctrl+Shift+[", NotRecording},
    Action{"control.seek-end", "Seek to End", "Ctrl+Shift+]", NotRecording},
    Action{"control.back-1s", "Back 1 Second", "Left", NotRecording},
    Action{"control.forward-1s", "Forward 1 Second", "Right", NotRecording},
    Action{"control.back-10s", "Back 10 Seconds", "Shift+Left", NotRecording},
    Action{"control.forward-10s", "Forward 10 Seconds", "Shift+Right", NotRecording},
    Action{"view.zoom-in", "Zoom In", "Ctrl+=", Always},
    Action{"view.zoom-out", "Zoom Out", "Ctrl+-", Always},
    Action{"view.zoom-default", "Default Zoom Level", "Ctrl+0", Always},
    Action{"help.about", "About", "", Always},
    Action{"help.website", "Morvane Website", "", Always},
    Action{"help.report-problem", "Report a Problem", "", Always},
};

// Entries name actions by id; kSeparator and kRecentProjects are markers, and "file.recent" has no
// entry in kActions, so FindAction answers null for it. Reopen Last and Clear appear only in the
// recent submenu, through kRecentBefore and kRecentAfter.
constexpr std::string_view kFile[] = {"file.new",    "file.open",    kRecentProjects, kSeparator,
                                      "file.save",   "file.save-as", kSeparator,      "file.import",
                                      "file.export", kSeparator,     "file.quit"};
constexpr std::string_view kEdit[] = {"edit.undo",   "edit.redo", kSeparator,
                                      "edit.copy",   "edit.cut",  "edit.paste",
                                      "edit.delete", kSeparator,  "edit.preferences"};
constexpr std::string_view kClips[] = {"clips.select-all",
                                       "clips.select-from-playhead",
                                       kSeparator,
                                       "clips.split-at-playhead",
                                       "clips.split-all-at-playhead",
                                       kSeparator,
                                       "clips.level",
                                       "clips.shorten-pauses"};
constexpr std::string_view kControl[] = {
    "control.play",     "control.record",     kSeparator,        "control.seek-start",
    "control.seek-end", kSeparator,           "control.back-1s", "control.forward-1s",
    "control.back-10s", "control.forward-10s"};
constexpr std::string_view kView[] = {"view.zoom-in", "view.zoom-out", "view.zoom-default"};
constexpr std::string_view kHelp[] = {"help.about", kSeparator, "help.website",
                                      "help.report-problem"};

// "&" marks each title's Alt letter: Alt+L opens Clips, since Control already takes C.
constexpr std::array kMenus = {
    ActionMenu{"file", "&File", kFile},    ActionMenu{"edit", "&Edit", kEdit},
    ActionMenu{"clips", "C&lips", kClips}, ActionMenu{"control", "&Control", kControl},
    ActionMenu{"view", "&View", kView},    ActionMenu{"help", "&Help", kHelp},
};

// The submenu reads Reopen Last Project, a separator, the recent projects, a separator, Clear;
// both actions are enabled only through HasRecent.
constexpr std::string_view kRecentBefore[] = {"file.reopen-last", kSeparator};
constexpr std::string_view kRecentAfter[] = {kSeparator, "file.clear-recent"};

}  // namespace

// The spans point into constant arrays of static storage, so they stay valid for the whole
// program.
std::span<const Action> Actions() {
    return kActions;
}

std::span<const ActionMenu> ActionMenus() {
    return kMenus;
}

std::span<const std::string_view> RecentActionsBefore() {
    return kRecentBefore;
}

std::span<const std::string_view> RecentActionsAfter() {
    return kRecentAfter;
}

// Linear search over the 36 actions; with duplicate ids only the first would be found, and the
// pointer stays valid for the program's lifetime.
const Action* FindAction(std::string_view id) {
    const auto found = std::find_if(kActions.begin(), kActions.end(),
                                    [id](const Action& action) { return action.id == id; });
    return found == kActions.end() ? nullptr : &*found;
}

bool IsEnabled(const Action& action, const ActionContext& context) {
    return action.enabled(context);
}

std::string_view TextOf(const Action& action, const ActionContext& context) {
    // Actions without an active rule always show `text`; play shows "Stop" while playing and
    // record "Stop Recording" while recording.
    return action.active != nullptr && action.active(context) ? action.active_text : action.text;
}

}  // namespace morvane::session
