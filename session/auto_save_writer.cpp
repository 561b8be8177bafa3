// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_save_writer.h"

#include <pthread.h>

#include <filesystem>
#include <system_error>

namespace morvane::session {

AutoSaveWriter::AutoSaveWriter() : thread_([this] { Run(); }) {}

AutoSaveWriter::~AutoSaveWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void AutoSaveWriter::Save(Snapshot snapshot, const std::string& path, Done done) {
    // std::function needs a copyable callable: the snapshot rides in a shared_ptr.
    auto shared = std::make_shared<Snapshot>(std::move(snapshot));
    {
        const std::lock_guard lock(mutex_);
        ++saves_;
        jobs_.emplace_back([this, shared, path, done = std::move(done)] {
            // The never-saved project's folder is made on first use.
            std::error_code ignored;  // a folder that cannot be made fails the write
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
            const bool written = dovren_project_snapshot_save_to(shared->get(), path.c_str());
            if (done)
                done(written);
            const std::lock_guard done_lock(mutex_);
            --saves_;
        });
    }
    wake_.notify_one();
}

void AutoSaveWriter::Remove(const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back([path] {
            std::error_code ignored;  // already gone is as good
            std::filesystem::remove(path, ignored);
        });
    }
    wake_.notify_one();
}

bool AutoSaveWriter::IsSaving() const {
    const std::lock_guard lock(mutex_);
    return saves_ > 0;
}

void AutoSaveWriter::Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_job_ && jobs_.empty(); });
}

void AutoSaveWriter::Run() {
    pthread_setname_np(pthread_self(), "Morvane Autosave");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, with nothing left to write
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_job_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_job_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

}  // namespace morvane::session
