// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_leveller.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "c_text.h"
#include "clip_walk.h"
#include "morvane/named_thread.h"
#include "text_format.h"
#include "tolvik.h"

namespace morvane::session {

namespace {

using RegionHandle = std::unique_ptr<TolvikSourceRegion, void (*)(TolvikSourceRegion*)>;

// GainToLevel clamps every gain into this range, after any hold-back for peaks.
constexpr double kMinGainDb = -60.0;  // the model's clip-gain range
constexpr double kMaxGainDb = 24.0;

// Only the bounds are compared; a clip whose region moved or was trimmed no longer counts as the
// one measured.
bool SameRegion(const DovrenAudioRegion& a, const DovrenAudioRegion& b) {
    return a.from == b.from && a.to == b.to;
}

}  // namespace

// Exact comparison: only the listed values pass, so -19.0 is a target and -19.5 is not.
bool IsLevelTarget(double lufs) {
    return std::find(std::begin(kLevelTargets), std::end(kLevelTargets), lufs) !=
           std::end(kLevelTargets);
}

// The gate test is negated so that a NaN loudness also counts as silence and leaves `gain_db`
// empty. Example: -29 LUFS to a -19 target wants 10 dB; a sample peak of 0.5 is about -6.02 dBFS,
// leaving 5.02 dB of room under the -1 ceiling, so the gain becomes 5.02 and `held_back_db` 4.98.
// A zero peak sets no limit.
LevelGain GainToLevel(const ClipLoudness& measured, double target_lufs) {
    LevelGain level;
    if (!measured.has_loudness || !(measured.integrated_lufs >= kLevelSilenceBelow))
        return level;
    double gain = target_lufs - measured.integrated_lufs;
    if (measured.sample_peak > 0.0) {
        const double room = kLevelPeakCeiling - 20.0 * std::log10(measured.sample_peak);
        if (gain > room) {
            level.held_back_db = gain - room;
            gain = room;
            level.held_back = true;
        }
    }
    level.gain_db = std::clamp(gain, kMinGainDb, kMaxGainDb);
    return level;
}

// The checks run in this order, so a take is Silent before it is TooQuiet. With the others' median
// at -18: -40 LUFS is under -38 and is QuieterThanOthers, -35 is levelled, and -50 is TooQuiet
// whatever the median.
LeftAlone WhyLeftAlone(const ClipLoudness& measured, std::optional<double> median_of_others) {
    if (!measured.has_loudness || !(measured.integrated_lufs >= kLevelSilenceBelow))
        return LeftAlone::Silent;
    if (measured.integrated_lufs < kLevelSpeechFloor)
        return LeftAlone::TooQuiet;
    if (median_of_others && measured.integrated_lufs < *median_of_others - kLevelBelowOthersLu)
        return LeftAlone::QuieterThanOthers;
    return LeftAlone::No;
}

// `values` is taken by value, so sorting leaves the caller's list alone. With an even count the
// two middle values are averaged: -24, -20, -18, -16 gives -19.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

namespace {

// "Host", or "Host (guest-take.wav)" where the track has other takes.
std::string TakeName(const TakeLevel& take) {
    const std::string track = take.track_name.empty() ? "A track" : take.track_name;
    return take.named_by_file ? track + " (" + FileNameOf(take.source) + ")" : track;
}

// The first few of a list of sentences, and how many more there were.
void AppendSome(std::string& message, const std::vector<std::string>& sentences,
                const std::string& more_of_what) {
    // With five sentences, three are appended and then " 2 more left alone." (or whatever
    // `more_of_what` says).
    constexpr std::size_t kNamed = 3;
    for (std::size_t i = 0; i < sentences.size() && i < kNamed; ++i)
        message += " " + sentences[i];
    if (sentences.size() > kNamed)
        message += " " + std::to_string(sentences.size() - kNamed) + " more " + more_of_what + ".";
}

}  // namespace

std::string SummariseLevelled(const Levelled& levelled, double target_lufs) {
    std::string message = levelled.changed > 0
                              ? "Levelled " + CountText(levelled.changed, "clip", "clips") +
                                    " to " + NumberText(target_lufs, 0) + " LUFS."
                              : std::string("No clip's gain changed.");
    std::vector<std::string> held;
    std::vector<std::string> alone;
    // Sentences about held-back takes come before those about takes left alone; a hold-back of
    // 0.05 dB or less is not mentioned.
    for (const TakeLevel& take : levelled.takes) {
        const std::string name = TakeName(take);
        switch (take.left_alone) {
            case LeftAlone::No:
                if (take.held_back_db > 0.05)
                    held.push_back(name + " held back " + NumberText(take.held_back_db, 1) +
                                   " dB by its peaks.");
                break;
            case LeftAlone::Silent:
                alone.push_back(name + " left alone: silent.");
                break;
            case LeftAlone::TooQuiet:
                alone.push_back(name + " left alone: too quiet to be speech (" +
                                NumberText(take.lufs, 1) + " LUFS).");
                break;
            case LeftAlone::QuieterThanOthers:
                alone.push_back(name + " left alone: " + NumberText(take.below_others_lu, 1) +
                                " LU quieter than the others.");
                break;
        }
    }
    AppendSome(message, held, "held back by their peaks");
    AppendSome(message, alone, "left alone");
    return message;
}

// Clips being recorded are dropped before the selection test, so when only a recording clip is
// selected every other clip is returned.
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

// One levelling under way: the clips grouped into takes. Each take belongs to the
// measuring thread that takes it from `next` until `finished` is set; the main
// thread reads the takes only after.
struct ClipLeveller::Job {
    struct Clip {
        std::uint64_t id = 0;
        DovrenAudioRegion region{};
        RegionHandle audio{nullptr, &tolvik_source_region_release};
    };
    struct Take {
        std::uint64_t track = 0;
        std::string source;
        std::vector<Clip> clips;
        double seconds = 0.0;
        ClipLoudness measured;
        bool complete = true;
    };
    std::vector<Take> takes;
    double target_lufs = kDefaultLevelTarget;
    double total_seconds = 0.0;
    std::atomic<std::size_t> next{0};  // the next take a measuring thread takes
    std::atomic<bool> stopped{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::atomic<double> progress{0.0};
    morvane::NamedThread thread;  // last: joined before the rest goes
};

ClipLeveller::ClipLeveller(DovrenController& controller, TolvikAudioEngine& engine)
    : controller_(controller), engine_(engine) {}

// Cancelling joins the measuring thread before `job_` is destroyed, so no measuring thread
// outlives the Job it writes to.
ClipLeveller::~ClipLeveller() {
    Cancel();
}

std::optional<std::string> ClipLeveller::Start(const std::vector<std::uint64_t>& clip_ids,
                                               double target_lufs) {
    // A finished job that Poll has not yet taken still blocks a new start.
    if (job_)
        return "clips are being levelled";
    if (!IsLevelTarget(target_lufs))
        return "not a loudness target";
    // The track of every clip, so that clips are grouped by track and file.
    std::unordered_map<std::uint64_t, std::uint64_t> track_of;
    // The walk fills a clip-to-track map once, so each requested id is found without walking the
    // tracks again.
    ForEachClip(controller_,
                [&](std::uint64_t track, std::uint64_t id) { track_of.emplace(id, track); });
    auto job = std::make_unique<Job>();
    job->target_lufs = target_lufs;
    for (const std::uint64_t id : clip_ids) {
        const auto track = track_of.find(id);
        char* owned = dovren_clip_get_source_audio_id(&controller_, id);
        // An id with no source or no track is skipped rather than failing the whole start.
        if (owned == nullptr || track == track_of.end()) {
            dovren_c_string_release(owned);
            continue;  // no such clip
        }
        const std::string source = TakeModelString(owned);
        Job::Clip clip;
        clip.id = id;
        clip.region = dovren_clip_get_source_region(&controller_, id);
        clip.audio.reset(tolvik_audio_engine_open_source_region(&engine_, source.c_str(),
                                                                clip.region.from, clip.region.to));
        if (!clip.audio)
            return "the audio of a clip is not loaded";
        const double seconds = tolvik_source_region_get_duration(clip.audio.get());
        // Takes are keyed by track and source file, found by a linear search over the takes
        // gathered so far.
        auto take = std::find_if(job->takes.begin(), job->takes.end(), [&](const Job::Take& t) {
            return t.track == track->second && t.source == source;
        });
        if (take == job->takes.end()) {
            job->takes.emplace_back();
            take = std::prev(job->takes.end());
            take->track = track->second;
            take->source = source;
        }
        take->seconds += seconds;
        job->total_seconds += seconds;
        take->clips.push_back(std::move(clip));
    }
    if (job->takes.empty())
        return "no clips to level";
    // The Job lives on the heap, so the reference the thread captures stays valid after `job_`
    // takes ownership of it.
    Job& started = *job;
    job->thread = morvane::NamedThread("clip-leveller", [&started] { Measure(started); });
    job_ = std::move(job);
    return std::nullopt;
}

void ClipLeveller::Cancel() {
    if (!job_)
        return;
    // Measuring threads see the flag at their next progress callback or before their next take.
    // `job_` is kept, so Running stays true until Poll answers LevelCancelled.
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

// hardware_concurrency may report 0, hence the floor of 1. With 8 cores, 10 takes give 4 threads
// and 2 takes give 2; one core gives 1.
unsigned MeasuringThreads(std::size_t clips) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::min<std::size_t>({cores, kMostMeasuringThreads, std::max<std::size_t>(clips, 1)}));
}

}  // namespace

void ClipLeveller::Measure(Job& job) {
    std::vector<morvane::NamedThread> helpers;
    // The job's own thread measures too, so it starts one helper fewer than the count.
    for (unsigned i = 1; i < MeasuringThreads(job.takes.size()); ++i) {
        try {
            helpers.emplace_back("clip-leveller", [&job] { MeasureTakes(job); });
        } catch (const std::system_error&) {
            break;  // fewer threads only take longer
        }
    }
    MeasureTakes(job);
    helpers.clear();  // joins them
    // Release after every helper is joined: Poll's acquire load then sees every take's results.
    job.finished.store(true, std::memory_order_release);
}

void ClipLeveller::MeasureTakes(Job& job) {
    struct Told {
        Job& job;
        double seconds;
        double reported;  // of this take's seconds, added to the progress so far
    };
    // Progress is added as the difference from this take's last report, so each take adds at most
    // its seconds over the total: a 20 s take of 100 s in all, half measured, has added 0.1. The
    // callback returns false once cancelled.
    const auto told = [](void* context, double fraction) {
        auto& t = *static_cast<Told*>(context);
        const double measured = fraction * t.seconds;
        if (t.job.total_seconds > 0.0)
            t.job.progress.fetch_add((measured - t.reported) / t.job.total_seconds);
        t.reported = measured;
        return !t.job.cancelled.load();
    };
    std::vector<const TolvikSourceRegion*> regions;
    // The atomic post-increment hands each take index to exactly one thread; a thread stops once
    // the index it draws is past the end.
    for (std::size_t i = job.next++; i < job.takes.size(); i = job.next++) {
        Job::Take& take = job.takes[i];
        regions.clear();
        for (const Job::Clip& clip : take.clips)
            regions.push_back(clip.audio.get());
        Told context{job, take.seconds, 0.0};
        TolvikSourceLoudness result{};
        // A stopped or failed measurement sets `stopped`, which makes the other threads give up
        // before their next take and makes Apply answer LevelCancelled.
        if (job.cancelled || job.stopped ||
            !tolvik_source_regions_measure(regions.data(), regions.size(), told, &context,
                                           &result)) {
            job.stopped = true;
            return;
        }
        take.measured = {result.has_loudness, result.integrated_lufs, result.sample_peak};
        take.complete = result.complete;
        // The audio is let go as soon as it is measured, not with the whole job.
        for (Job::Clip& clip : take.clips)
            clip.audio.reset();
    }
}

std::optional<LevelResult> ClipLeveller::Poll() {
    // The acquire load pairs with the release in Measure, so the takes' results are visible before
    // Apply reads them.
    if (!job_ || !job_->finished.load(std::memory_order_acquire))
        return std::nullopt;
    job_->thread.join();
    // Moving the job out makes Running false; the Job, its thread and any regions still held go
    // when Poll returns.
    const std::unique_ptr<Job> job = std::move(job_);
    return Apply(*job);
}

LevelResult ClipLeveller::Apply(Job& job) {
    // Any take stopped, by cancelling or by a measurement that failed, means no gain changes at
    // all.
    if (job.stopped || job.cancelled)
        return LevelCancelled{};
    const bool loading = std::any_of(job.takes.begin(), job.takes.end(),
                                     [](const Job::Take& take) { return !take.complete; });
    // One incomplete take fails the whole run, and no gain is set.
    if (loading)
        return LevelFailed{"the audio of a clip is still loading"};
    std::vector<double> heard;  // the loudness of every take with any
    for (const Job::Take& take : job.takes) {
        if (WhyLeftAlone(take.measured, std::nullopt) != LeftAlone::Silent)
            heard.push_back(take.measured.integrated_lufs);
    }
    // Counting takes per track decides whether a take's name needs its file to tell it apart.
    std::unordered_map<std::uint64_t, std::size_t> takes_of_track;
    for (const Job::Take& take : job.takes)
        ++takes_of_track[take.track];

    Levelled levelled;
    std::vector<std::uint64_t> ids;
    std::vector<double> gains;
    for (const Job::Take& take : job.takes) {
        // A clip deleted, or given other audio, while it was measured: what was
        // measured is not what it plays.
        std::vector<std::uint64_t> still;
        // Each clip is checked against the model again; changed or deleted clips drop out of the
        // take, and a take left with none is not reported.
        for (const Job::Clip& clip : take.clips) {
            char* owned = dovren_clip_get_source_audio_id(&controller_, clip.id);
            if (owned == nullptr)
                continue;
            if (TakeModelString(owned) == take.source &&
                SameRegion(dovren_clip_get_source_region(&controller_, clip.id), clip.region))
                still.push_back(clip.id);
        }
        if (still.empty())
            continue;
        TakeLevel level;
        level.track_name = TakeModelString(dovren_track_copy_name(&controller_, take.track));
        level.source = take.source;
        level.named_by_file = takes_of_track[take.track] > 1;
        level.clips = still.size();
        level.lufs = take.measured.integrated_lufs;
        // The others: every take heard but this one.
        std::vector<double> others = heard;
        const auto self = std::find(others.begin(), others.end(), take.measured.integrated_lufs);
        if (take.measured.has_loudness && self != others.end())
            others.erase(self);
        const std::optional<double> median = Median(others);
        level.left_alone = WhyLeftAlone(take.measured, median);
        if (level.left_alone == LeftAlone::QuieterThanOthers)
            level.below_others_lu = *median - take.measured.integrated_lufs;
        const LevelGain gain = GainToLevel(take.measured, job.target_lufs);
        // Takes left alone are still listed for the summary, their clips counted as silent or as
        // left alone.
        if (level.left_alone != LeftAlone::No || !gain.gain_db) {
            (level.left_alone == LeftAlone::Silent ? levelled.silent : levelled.left_alone) +=
                still.size();
            levelled.takes.push_back(std::move(level));
            continue;
        }
        level.gain_db = *gain.gain_db;
        level.held_back_db = gain.held_back_db;
        if (gain.held_back)
            levelled.held_back += still.size();
        // Every clip still in the take gets the take's one gain; `ids` and `gains` stay parallel
        // arrays.
        for (const std::uint64_t id : still) {
            ids.push_back(id);
            gains.push_back(*gain.gain_db);
        }
        levelled.takes.push_back(std::move(level));
    }
    // All gains go to the model in one call; `changed` is the count the model returns, not the
    // number of ids sent.
    levelled.changed = static_cast<std::size_t>(
        dovren_controller_update_clip_gains_db(&controller_, ids.data(), gains.data(), ids.size()));
    return levelled;
}

}  // namespace morvane::session
