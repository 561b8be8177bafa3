/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <span>
#include <string_view>

namespace morvane::session {

// What the actions' enabled rules look at.
struct ActionContext {
    bool recording = false;
    bool playing = false;
    bool can_undo = false;
    bool can_redo = false;
    bool can_paste = false;
    // Clips or a time region are selected.
    bool has_selection = false;
    bool exporting = false;
    bool has_recent_projects = false;
};

// One user command: its id ("clips.split-at-playhead"), the text menus show,
// the shortcut in Qt's notation (empty for none) and when it can run. A toggle
// (play, record) shows `active_text` while `active` holds.
struct Action {
    std::string_view id;
    std::string_view text;
    std::string_view shortcut;
    bool (*enabled)(const ActionContext&);
    std::string_view active_text = {};
    bool (*active)(const ActionContext&) = nullptr;
};

// One menu of the menu bar: its title ("&" before the letter Alt opens it with)
// and its entries in order: action ids, kSeparator, or kRecentProjects for the
// submenu of recent projects (which holds kRecentActions around its list).
struct ActionMenu {
    std::string_view id;
    std::string_view title;
    std::span<const std::string_view> entries;
};

inline constexpr std::string_view kSeparator = "-";
inline constexpr std::string_view kRecentProjects = "file.recent";

// Every command of the menus and shortcuts, and the menus, once for the whole
// application: both menu bars, the shortcuts, QML and the tests read them.
std::span<const Action> Actions();
std::span<const ActionMenu> ActionMenus();
// The recent projects' submenu: these before the list, these after it.
std::span<const std::string_view> RecentActionsBefore();
std::span<const std::string_view> RecentActionsAfter();
// Null for an id not in the table.
const Action* FindAction(std::string_view id);
bool IsEnabled(const Action& action, const ActionContext& context);
std::string_view TextOf(const Action& action, const ActionContext& context);

}  // namespace morvane::session
