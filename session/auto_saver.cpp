// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_saver.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "dovren.h"
#include "effect_host.h"
#include "session.h"

namespace morvane::session {

// When the path cannot be made absolute it is used as given. The stem drops only the last
// extension, so "/shows/show.morvane" gives "/shows/.show.morvane.autosave", and an unresolved
// relative "show.morvane" gives ".show.morvane.autosave".
std::string AutoSavePathBeside(const std::string& project) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(project, error);
    if (error)
        file = project;
    return (file.parent_path() / ("." + file.stem().string() + ".morvane.autosave")).string();
}

// A project is listed only when both files' times can be read and the autosave is strictly newer;
// equal times count as saved. The result keeps the order of `projects`, and two spellings of one
// project that map to one autosave are listed once, the first kept.
std::vector<UnsavedWork> FindUnsavedWorkBeside(const std::vector<std::string>& projects) {
    std::vector<UnsavedWork> found;
    for (const std::string& project : projects) {
        const std::string autosave = AutoSavePathBeside(project);
        std::error_code error;
        const auto written = std::filesystem::last_write_time(autosave, error);
        if (error)
            continue;
        const auto saved = std::filesystem::last_write_time(project, error);
        if (error || written <= saved)
            continue;
        const bool listed = std::any_of(found.begin(), found.end(), [&](const UnsavedWork& work) {
            return work.autosave == autosave;
        });
        if (!listed)
            found.push_back({project, autosave});
    }
    return found;
}

// The count at construction counts as saved, so the project as opened is not autosaved until it
// changes.
AutoSaver::AutoSaver(Session& session)
    : session_(session),
      savedChangeCount_(dovren_controller_get_change_count(&session.Controller())),
      writer_(std::make_unique<AutoSaveWriter>()) {}

void AutoSaver::MarkSaved() {
    savedChangeCount_ = dovren_controller_get_change_count(&session_.Controller());
}

void AutoSaver::Save(const std::string& path) {
    // A write still under way (a large project on a slow disk): the next round.
    if (writer_->IsSaving())
        return;
    if (!offered_.empty() && path == offered_)
        return;
    DovrenController& controller = session_.Controller();
    // Effect states are stored before the count is read, so a change they make is counted and goes
    // into this snapshot.
    session_.StoreEffectStates();
    const std::uint64_t count = dovren_controller_get_change_count(&controller);
    // Clearing the flag here, and setting it again on a failed snapshot or write, makes a failure
    // force one more write on the next call even with no new change.
    const bool retry = failed_.exchange(false);
    if (count == savedChangeCount_ && !retry)
        return;
    AutoSaveWriter::Snapshot snapshot(dovren_controller_snapshot_project(&controller),
                                      &dovren_project_snapshot_release);
    if (!snapshot) {
        failed_ = true;
        return;
    }
    // The count is taken as written before the write finishes; a failed write is caught by
    // `failed_` instead.
    savedChangeCount_ = count;
    // A failure is retried with the next autosave.
    writer_->Save(std::move(snapshot), path, [this](bool written) {
        if (!written)
            failed_ = true;
    });
}

void AutoSaver::Remove(const std::string& path) {
    // The offered autosave stays on disk until Recover or Discard settles it.
    if (path == offered_)
        return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // And once more after an autosave still being written.
    writer_->Remove(path);
}

// A project whose time cannot be read does not rule the autosave out; it is then judged only by
// whether it differs from what is open. Offering it sets `offered_`, which makes Save and Remove
// skip that path until Recover or Discard.
bool AutoSaver::FindUnsavedWork(const std::string& autosave, const std::string& project) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(autosave, error);
    if (error)
        return false;  // none there
    // An autosave older than the project was saved over; the next change rewrites it.
    if (!project.empty()) {
        const auto saved = std::filesystem::last_write_time(project, error);
        if (!error && written <= saved)
            return false;
    }
    // One that holds just what was opened (a change undone before the crash, say)
    // has nothing to give back.
    if (!dovren_controller_has_project_changed(&session_.Controller(), autosave.c_str())) {
        std::filesystem::remove(autosave, error);
        return false;
    }
    offered_ = autosave;
    return true;
}

AutoSaver::Recovery AutoSaver::Recover(const std::function<void()>& before_change) {
    // `offered_` is cleared before loading, so an unreadable autosave is no longer offered but
    // stays on disk.
    const std::string autosave = std::exchange(offered_, std::string());
    if (autosave.empty())
        return Recovery::NothingOffered;
    std::uint64_t result = DOVREN_PROJECT_FILE_IO_SUCCESS;
    session_.Reload([&] {
        if (before_change)
            before_change();
        result = dovren_controller_load_project_from(&session_.Controller(), autosave.c_str());
    });
    if (result != DOVREN_PROJECT_FILE_IO_SUCCESS)
        return Recovery::Unreadable;
    // The autosave on disk holds what is open now.
    MarkSaved();
    return Recovery::Recovered;
}

void AutoSaver::Discard() {
    const std::string autosave = std::exchange(offered_, std::string());
    if (autosave.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(autosave, ignored);
}

}  // namespace morvane::session
