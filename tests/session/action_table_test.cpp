// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of commands that both menu bars, the shortcuts and QML read.
#include "action_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace morvane::session::test {
namespace {

// Counts where each id is placed across every menu and the lists around the recent projects, then
// checks that every action in the table is placed exactly once and that no two non-empty shortcuts
// are the same.
TEST(ActionTable, EveryActionIsReachableOnceAndNoTwoShareAShortcut) {
    std::map<std::string_view, int> placed;
    for (const ActionMenu& menu : ActionMenus()) {
        for (const std::string_view entry : menu.entries) {
            // Separators and the recent-projects placeholder mark layout rather than actions, so
            // they are skipped before FindAction would reject them.
            if (entry == kSeparator || entry == kRecentProjects)
                continue;
            ASSERT_NE(FindAction(entry), nullptr) << entry;
            // An id names the menu it sits in.
            EXPECT_TRUE(entry.starts_with(std::string(menu.id) + ".")) << entry;
            ++placed[entry];
        }
    }
    // Ids placed before and after the recent projects count too, so an id placed there and in a
    // menu as well reaches 2 and fails.
    for (const auto& list : {RecentActionsBefore(), RecentActionsAfter()}) {
        for (const std::string_view entry : list) {
            if (entry != kSeparator)
                ++placed[entry];
        }
    }
    std::set<std::string_view> shortcuts;
    for (const Action& action : Actions()) {
        // operator[] inserts 0 for an id that was never placed, so an action missing from every
        // menu fails with 0 and is not skipped.
        EXPECT_EQ(placed[action.id], 1) << action.id;
        if (!action.shortcut.empty()) {
            // The second member of insert's result is false when the shortcut is already in the
            // set, which means two actions share it.
            EXPECT_TRUE(shortcuts.insert(action.shortcut).second) << action.shortcut;
        }
    }
    EXPECT_EQ(FindAction("no.such-action"), nullptr);
}

// Each case pairs an action with a context and the state IsEnabled must give. Recording turns off
// undo, paste, export and seek-start even with undo, paste and a selection available, but keeps
// record and save on.
TEST(ActionTable, RulesFollowTheProjectsState) {
    struct Case {
        const char* id;
        ActionContext context;
        bool enabled;
    };
    ActionContext idle;
    ActionContext recording;
    recording.recording = true;
    recording.can_undo = recording.can_paste = recording.has_selection = true;
    // ready and exporting start as copies of the default context, so only the flags set here
    // differ.
    ActionContext ready = idle;
    ready.can_undo = ready.can_paste = ready.has_selection = ready.has_recent_projects = true;
    ActionContext exporting = idle;
    exporting.exporting = true;
    const Case cases[] = {
        {"edit.undo", idle, false},          {"edit.undo", ready, true},
        {"edit.undo", recording, false},     {"edit.paste", ready, true},
        {"edit.paste", recording, false},    {"edit.copy", idle, false},
        {"edit.delete", ready, true},        {"file.export", idle, true},
        {"file.export", exporting, false},   {"file.export", recording, false},
        {"file.reopen-last", idle, false},   {"file.reopen-last", ready, true},
        {"control.record", recording, true}, {"control.seek-start", recording, false},
        {"file.save", recording, true},
    };
    // FindAction is dereferenced without a check, so every id in the cases must be in the table or
    // the test crashes.
    for (const Case& c : cases)
        EXPECT_EQ(IsEnabled(*FindAction(c.id), c.context), c.enabled) << c.id;

    ActionContext playing;
    playing.playing = true;
    // An action's text can depend on the context: play reads Stop while playing, and record reads
    // Stop Recording while recording.
    EXPECT_EQ(TextOf(*FindAction("control.play"), idle), "Play");
    EXPECT_EQ(TextOf(*FindAction("control.play"), playing), "Stop");
    EXPECT_EQ(TextOf(*FindAction("control.record"), recording), "Stop Recording");
    EXPECT_EQ(TextOf(*FindAction("edit.undo"), recording), "Undo");
}

}  // namespace
}  // namespace morvane::session::test
