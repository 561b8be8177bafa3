/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dovren.h"

namespace morvane::session {

// Writes autosave files on a thread of its own, from snapshots of the project, so
// that a large project's serialisation and disk write never stall the window. Jobs
// run in the order given: a removal asked for after a save removes what that save
// wrote, however late the save finishes.
class AutoSaveWriter {
public:
    using Snapshot =
        std::unique_ptr<DovrenProjectSnapshot, decltype(&dovren_project_snapshot_release)>;
    // Called on the writer's thread with whether the file was written.
    using Done = std::function<void(bool written)>;

    AutoSaveWriter();
    // Finishes the jobs already given (an exit must not lose the last autosave).
    ~AutoSaveWriter();
    AutoSaveWriter(const AutoSaveWriter&) = delete;
    AutoSaveWriter& operator=(const AutoSaveWriter&) = delete;

    void Save(Snapshot snapshot, const std::string& path, Done done);
    void Remove(const std::string& path);
    // Whether a save is waiting or running (removals are quick, and what follows them
    // runs after them anyway).
    bool IsSaving() const;
    // Blocks until every job given so far is done (for tests and shutdown).
    void Wait();

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_job_ = false;
    int saves_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace morvane::session
