/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auto_save_writer.h"

namespace morvane::session {

class Session;

// The autosave of the project saved at `project`: a hidden file beside it
// (".show.morvane.autosave" for "show.morvane").
std::string AutoSavePathBeside(const std::string& project);

// Work autosaved beside a saved project and never saved into it.
struct UnsavedWork {
    std::string project;
    std::string autosave;
};
// Of `projects` (the recent ones, most recent first), those whose autosave is
// newer than they are: a crash or a power cut left their last changes there. A
// plain start offers them, so that work is not found only by chance.
std::vector<UnsavedWork> FindUnsavedWorkBeside(const std::vector<std::string>& projects);

// Nothing lost to a crash: the project is written beside its file every few
// seconds while it has changes, and work autosaved but never saved is offered
// back when that project opens again. Main thread only; the files are written on
// a thread of its own.
class AutoSaver {
public:
    explicit AutoSaver(Session& session);

    // The files hold the project as it is now (it was saved, opened or recovered).
    void MarkSaved();
    // Writes the project to `path` when it changed since it was last saved,
    // autosaved or opened, or the last write failed; the effects' changed states go
    // in first. Never while a write is under way, never over work offered back and
    // not yet answered (it may be the only copy). Only a snapshot is taken here.
    void Save(const std::string& path);
    // Removes `path`, after any write of it still under way; not work on offer.
    void Remove(const std::string& path);
    // Blocks until the writes under way are done (tests, benchmarks).
    void Wait() { writer_->Wait(); }

    // Work at `autosave` that was never saved into `project` (empty: a project
    // never saved): offered when it is newer than the project and differs from
    // what is open; one that holds just what is open is removed.
    bool FindUnsavedWork(const std::string& autosave, const std::string& project);
    // The autosave on offer, empty when none is.
    const std::string& Offered() const { return offered_; }
    enum class Recovery { NothingOffered, Recovered, Unreadable };
    // The offered work becomes the open project's unsaved state. A file that
    // cannot be read is kept: it may be the only copy of that work.
    // `before_change` runs just before the model changes.
    Recovery Recover(const std::function<void()>& before_change = {});
    // The offered work is thrown away.
    void Discard();

private:
    Session& session_;
    // The controller's change count when the project was last saved, autosaved or
    // opened: an autosave writes only after a change.
    std::uint64_t savedChangeCount_ = 0;
    // Set by the writer's thread; declared before the writer, which finishes its
    // jobs when it goes.
    std::atomic<bool> failed_{false};
    std::string offered_;
    std::unique_ptr<AutoSaveWriter> writer_;
};

}  // namespace morvane::session
