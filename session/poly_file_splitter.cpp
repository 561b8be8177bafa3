// SPDX-License-Identifier: GPL-3.0-or-later
#include "poly_file_splitter.h"

#include <atomic>
#include <filesystem>
#include <system_error>
#include <utility>

#include "c_text.h"
#include "morvane/named_thread.h"
#include "tolvik.h"

namespace morvane::session {

// Splits WAV files of more than two channels into one mono file per channel on threads of their
// own, and hands the results back to the main thread when it polls. Start makes a Job and, unless
// the folder is empty or no thread can be started, runs Run on a named thread; Run fills the Job's
// `done` and then publishes it by setting `finished` with release order. Poll takes the finished
// jobs with acquire order, joins their threads and moves their results out. CancelAll flags every
// job, joins each thread and deletes the files it wrote. PolyChannelCount answers the engine's
// channel count only when it is above 2, so a stereo file gives 0.
std::size_t PolyChannelCount(const std::string& path) {
    const std::uint16_t channels = tolvik_wav_file_channel_count(path.c_str());
    return channels > 2 ? channels : 0;
}

// One split under way. `done` belongs to the splitting thread until `finished`
// is set, and to the main thread after.
struct PolyFileSplitter::Job {
    std::string folder;
    SplitFile done;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    morvane::NamedThread thread;  // last: joined before the rest goes
};

PolyFileSplitter::PolyFileSplitter() = default;

PolyFileSplitter::~PolyFileSplitter() {
    CancelAll();
}

std::uint64_t PolyFileSplitter::Start(const std::string& path, const std::string& folder) {
    const std::uint64_t id = ++lastId_;
    auto job = std::make_unique<Job>();
    job->folder = folder;
    job->done.id = id;
    job->done.source = path;
    // The reference is taken before the unique_ptr is moved into `jobs_`; the Job itself stays
    // where it is on the heap, so the thread's reference stays valid after the move.
    Job& started = *job;
    if (folder.empty()) {
        job->done.error = "there is no folder to write its channels into";
        job->finished = true;
    } else {
        try {
            job->thread = morvane::NamedThread("poly-splitter", [&started] { Run(started); });
        } catch (const std::system_error&) {
            job->done.error = "no thread could be started for it";
            job->finished = true;
        }
    }
    jobs_.push_back(std::move(job));
    return id;
}

void PolyFileSplitter::Run(Job& job) {
    // The engine calls this with the Job as its context; it answers false once CancelAll has set
    // `cancelled`.
    const auto told = [](void* context, double) {
        return !static_cast<Job*>(context)->cancelled.load();
    };
    const std::unique_ptr<TolvikChannelSplit, void (*)(TolvikChannelSplit*)> split(
        tolvik_split_wav_file_channels(job.done.source.c_str(), job.folder.c_str(), told, &job),
        &tolvik_channel_split_release);
    // A null split means nothing was written, so `paths` stays empty and only the error comes
    // back.
    if (!split) {
        job.done.error = "its name cannot be read";
    } else {
        const std::size_t count = tolvik_channel_split_get_count(split.get());
        for (std::size_t i = 0; i < count; ++i) {
            job.done.paths.push_back(
                TakeEngineString(tolvik_channel_split_copy_path_at_index(split.get(), i)));
            job.done.names.push_back(
                TakeEngineString(tolvik_channel_split_copy_track_name_at_index(split.get(), i)));
        }
        job.done.error = TakeEngineString(tolvik_channel_split_copy_error(split.get()));
    }
    // The release store pairs with Poll's acquire load, so the main thread sees every field of
    // `done` that was written before it.
    job.finished.store(true, std::memory_order_release);
}

std::vector<SplitFile> PolyFileSplitter::Poll() {
    std::vector<SplitFile> ended;
    for (auto job = jobs_.begin(); job != jobs_.end();) {
        if (!(*job)->finished.load(std::memory_order_acquire)) {
            ++job;
            continue;
        }
        (*job)->thread.join();
        // The thread has been joined, so moving `done` cannot race with Run.
        ended.push_back(std::move((*job)->done));
        job = jobs_.erase(job);
    }
    return ended;
}

void PolyFileSplitter::CancelAll() {
    for (const auto& job : jobs_)
        job->cancelled = true;
    // Each thread is joined before its files are removed, so no split can still be adding paths
    // while they are deleted.
    for (const auto& job : jobs_) {
        job->thread.join();
        std::error_code ignored;
        for (const std::string& path : job->done.paths)
            std::filesystem::remove(path, ignored);
    }
    jobs_.clear();
}

}  // namespace morvane::session
