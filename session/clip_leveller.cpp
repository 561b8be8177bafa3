// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_leveller.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "c_text.h"
#include "clip_walk.h"
#include "morvane/named_thread.h"
#include "tolvik.h"

namespace morvane::session {

namespace {

using RegionHandle = std::unique_ptr<TolvikSourceRegion, void (*)(TolvikSourceRegion*)>;

constexpr double kMinGainDb = -60.0;  // the model's clip-gain range
constexpr double kMaxGainDb = 24.0;

bool SameRegion(const DovrenAudioRegion& a, const DovrenAudioRegion& b) {
    return a.from == b.from && a.to == b.to;
}

}  // namespace

bool IsLevelTarget(double lufs) {
    return std::find(std::begin(kLevelTargets), std::end(kLevelTargets), lufs) !=
           std::end(kLevelTargets);
}

LevelGain GainToLevel(const ClipLoudness& measured, double target_lufs) {
    LevelGain level;
    if (!measured.has_loudness || !(measured.integrated_lufs >= kLevelSilenceBelow))
        return level;
    double gain = target_lufs - measured.integrated_lufs;
    if (measured.sample_peak > 0.0) {
        const double room = kLevelPeakCeiling - 20.0 * std::log10(measured.sample_peak);
        if (gain > room) {
            gain = room;
            level.held_back = true;
        }
    }
    level.gain_db = std::clamp(gain, kMinGainDb, kMaxGainDb);
    return level;
}

std::vector<std::uint64_t> ClipsToLevel(DovrenController& controller) {
    std::vector<std::uint64_t> all;
    std::vector<std::uint64_t> selected;
    ForEachClip(controller, [&](std::uint64_t, std::uint64_t id) {
        const DovrenClipState state = dovren_clip_get_state(&controller, id);
        if (state.is_recording)
            return;
        all.push_back(id);
        if (state.is_selected)
            selected.push_back(id);
    });
    return selected.empty() ? all : selected;
}

// One levelling under way. Each clip belongs to the measuring thread that takes
// it from `next` until `finished` is set; the main thread reads the clips only
// after.
struct ClipLeveller::Job {
    struct Clip {
        std::uint64_t id = 0;
        std::string source;
        DovrenAudioRegion region{};
        RegionHandle audio{nullptr, &tolvik_source_region_release};
        double seconds = 0.0;
        ClipLoudness measured;
        bool complete = true;
    };
    std::vector<Clip> clips;
    double target_lufs = kDefaultLevelTarget;
    double total_seconds = 0.0;
    std::atomic<std::size_t> next{0};  // the next clip a measuring thread takes
    std::atomic<bool> stopped{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::atomic<double> progress{0.0};
    morvane::NamedThread thread;  // last: joined before the rest goes
};

ClipLeveller::ClipLeveller(DovrenController& controller, TolvikAudioEngine& engine)
    : controller_(controller), engine_(engine) {}

ClipLeveller::~ClipLeveller() {
    Cancel();
}

std::optional<std::string> ClipLeveller::Start(const std::vector<std::uint64_t>& clip_ids,
                                               double target_lufs) {
    if (job_)
        return "clips are being levelled";
    if (!IsLevelTarget(target_lufs))
        return "not a loudness target";
    auto job = std::make_unique<Job>();
    job->target_lufs = target_lufs;
    for (const std::uint64_t id : clip_ids) {
        char* owned = dovren_clip_get_source_audio_id(&controller_, id);
        if (owned == nullptr)
            continue;  // no such clip
        Job::Clip clip;
        clip.id = id;
        clip.source = TakeModelString(owned);
        clip.region = dovren_clip_get_source_region(&controller_, id);
        clip.audio.reset(tolvik_audio_engine_open_source_region(&engine_, clip.source.c_str(),
                                                                clip.region.from, clip.region.to));
        if (!clip.audio)
            return "the audio of a clip is not loaded";
        clip.seconds = tolvik_source_region_get_duration(clip.audio.get());
        job->total_seconds += clip.seconds;
        job->clips.push_back(std::move(clip));
    }
    if (job->clips.empty())
        return "no clips to level";
    Job& started = *job;
    job->thread = morvane::NamedThread("clip-leveller", [&started] { Measure(started); });
    job_ = std::move(job);
    return std::nullopt;
}

void ClipLeveller::Cancel() {
    if (!job_)
        return;
    job_->cancelled = true;
    job_->thread.join();
}

double ClipLeveller::Progress() const {
    // The measuring threads add their shares in any order, so the rounding of the
    // sum can pass 1 by a hair.
    return job_ ? std::clamp(job_->progress.load(), 0.0, 1.0) : -1.0;
}

namespace {

// Clips are measured side by side, one to a core: the filtering is all
// arithmetic, so a show is levelled in a fraction of the time one core takes.
constexpr unsigned kMostMeasuringThreads = 4;

unsigned MeasuringThreads(std::size_t clips) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::min<std::size_t>({cores, kMostMeasuringThreads, std::max<std::size_t>(clips, 1)}));
}

}  // namespace

void ClipLeveller::Measure(Job& job) {
    std::vector<morvane::NamedThread> helpers;
    for (unsigned i = 1; i < MeasuringThreads(job.clips.size()); ++i) {
        try {
            helpers.emplace_back("clip-leveller", [&job] { MeasureClips(job); });
        } catch (const std::system_error&) {
            break;  // fewer threads only take longer
        }
    }
    MeasureClips(job);
    helpers.clear();  // joins them
    job.finished.store(true, std::memory_order_release);
}

void ClipLeveller::MeasureClips(Job& job) {
    struct Told {
        Job& job;
        double seconds;
        double reported;  // of this clip's seconds, added to the progress so far
    };
    const auto told = [](void* context, double fraction) {
        auto& t = *static_cast<Told*>(context);
        const double measured = fraction * t.seconds;
        if (t.job.total_seconds > 0.0)
            t.job.progress.fetch_add((measured - t.reported) / t.job.total_seconds);
        t.reported = measured;
        return !t.job.cancelled.load();
    };
    for (std::size_t i = job.next++; i < job.clips.size(); i = job.next++) {
        Job::Clip& clip = job.clips[i];
        Told context{job, clip.seconds, 0.0};
        TolvikSourceLoudness result{};
        if (job.cancelled || job.stopped ||
            !tolvik_source_region_measure(clip.audio.get(), told, &context, &result)) {
            job.stopped = true;
            return;
        }
        clip.measured = {result.has_loudness, result.integrated_lufs, result.sample_peak};
        clip.complete = result.complete;
        // The audio is let go as soon as it is measured, not with the whole job.
        clip.audio.reset();
    }
}

std::optional<LevelResult> ClipLeveller::Poll() {
    if (!job_ || !job_->finished.load(std::memory_order_acquire))
        return std::nullopt;
    job_->thread.join();
    const std::unique_ptr<Job> job = std::move(job_);
    return Apply(*job);
}

LevelResult ClipLeveller::Apply(Job& job) {
    if (job.stopped || job.cancelled)
        return LevelCancelled{};
    const bool loading = std::any_of(job.clips.begin(), job.clips.end(),
                                     [](const Job::Clip& clip) { return !clip.complete; });
    if (loading)
        return LevelFailed{"the audio of a clip is still loading"};
    Levelled levelled;
    std::vector<std::uint64_t> ids;
    std::vector<double> gains;
    for (const Job::Clip& clip : job.clips) {
        // A clip deleted, or given other audio, while it was measured: what was
        // measured is not what it plays.
        char* owned = dovren_clip_get_source_audio_id(&controller_, clip.id);
        if (owned == nullptr)
            continue;
        if (TakeModelString(owned) != clip.source ||
            !SameRegion(dovren_clip_get_source_region(&controller_, clip.id), clip.region))
            continue;
        const LevelGain level = GainToLevel(clip.measured, job.target_lufs);
        if (!level.gain_db) {
            ++levelled.silent;
            continue;
        }
        if (level.held_back)
            ++levelled.held_back;
        ids.push_back(clip.id);
        gains.push_back(*level.gain_db);
    }
    levelled.changed = static_cast<std::size_t>(
        dovren_controller_update_clip_gains_db(&controller_, ids.data(), gains.data(), ids.size()));
    return levelled;
}

}  // namespace morvane::session
