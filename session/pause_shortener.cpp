// SPDX-License-Identifier: GPL-3.0-or-later
#include "pause_shortener.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "c_text.h"
#include "clip_walk.h"
#include "morvane/named_thread.h"
#include "tolvik.h"

namespace morvane::session {

namespace {

double InRange(double value, double low, double high, double fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// A clip the mix holds: what of it decides what the mix sounds like.
struct Heard {
    std::uint64_t id;
    DovrenClipState state;
    bool operator==(const Heard& other) const {
        const auto same = [](const DovrenAudioRegion& a, const DovrenAudioRegion& b) {
            return a.from == b.from && a.to == b.to;
        };
        return id == other.id && same(state.track_region, other.state.track_region) &&
               same(state.source_region, other.state.source_region) &&
               state.gain_db == other.state.gain_db;
    }
};

// Every clip of the tracks that are not muted, the take being recorded aside.
std::vector<Heard> HeardClips(DovrenController& controller) {
    std::vector<Heard> heard;
    ForEachClip(controller, [&](std::uint64_t track, std::uint64_t id) {
        if (dovren_track_is_mute(&controller, track))
            return;
        const DovrenClipState state = dovren_clip_get_state(&controller, id);
        if (!state.is_recording)
            heard.push_back({id, state});
    });
    return heard;
}

}  // namespace

PauseSettings Clamped(PauseSettings settings) {
    const PauseSettings defaults;
    settings.threshold_db = InRange(settings.threshold_db, kPauseThresholdRange[0],
                                    kPauseThresholdRange[1], defaults.threshold_db);
    settings.min_seconds =
        InRange(settings.min_seconds, kPauseMinRange[0], kPauseMinRange[1], defaults.min_seconds);
    settings.target_seconds = InRange(settings.target_seconds, 0.0, settings.min_seconds,
                                      std::min(defaults.target_seconds, settings.min_seconds));
    return settings;
}

PausePlan PlanPauses(std::span<const double> power, double start, const PauseSettings& asked,
                     bool ends_count) {
    const PauseSettings settings = Clamped(asked);
    const double quiet = std::pow(10.0, settings.threshold_db / 10.0);
    PausePlan plan;
    const auto close = [&](std::size_t first, std::size_t end) {
        const TimeSpan pause{start + static_cast<double>(first) * kPauseWindowSeconds,
                             start + static_cast<double>(end) * kPauseWindowSeconds};
        // Counted in windows, so that a pause of exactly the minimum is not longer.
        const double length = static_cast<double>(end - first) * kPauseWindowSeconds;
        if (length <= settings.min_seconds + kPauseWindowSeconds / 2)
            return;
        const double half = settings.target_seconds / 2;
        plan.pauses.push_back(pause);
        plan.cuts.push_back({pause.from + half, pause.to - half});
        plan.removed_seconds += length - settings.target_seconds;
    };
    std::size_t run = 0;  // windows in the quiet run that ends here
    for (std::size_t k = 0; k < power.size(); ++k) {
        if (power[k] < quiet) {
            ++run;
            continue;
        }
        if (run > 0 && (ends_count || run < k))
            close(k - run, k);
        run = 0;
    }
    if (run > 0 && ends_count)
        close(power.size() - run, power.size());
    return plan;
}

// One measurement: the tracks' render, opened on the main thread with copies of
// their effects, and the power of their mix, which the measuring thread owns
// until `finished`.
struct PauseShortener::Job {
    EffectCopies copies;
    std::unique_ptr<TolvikStripRender, void (*)(TolvikStripRender*)> render{
        nullptr, &tolvik_strip_render_release};
    std::uint32_t strips = 0;  // the tracks heard: bit i for strip i
    double start = 0.0;        // of the mix's first window
    bool in_region = false;    // a time region was measured, not the whole show
    std::vector<double> power;
    std::vector<Heard> heard;  // what the mix was made of
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    bool stopped = false;     // the measuring thread's, read after `finished`
    bool incomplete = false;  // likewise: part of the audio was not read yet
    std::atomic<double> progress{0.0};
    morvane::NamedThread thread;  // last: joined before the rest goes
};

PauseShortener::PauseShortener(DovrenController& controller, TolvikAudioEngine& engine,
                               OfflineEffects& effects)
    : controller_(controller), engine_(engine), effects_(effects) {}

PauseShortener::~PauseShortener() {
    Cancel();
}

namespace {

// Effects are copied for, and the tracks rendered in, blocks of this many frames.
constexpr int kRenderBlock = 256;

}  // namespace

std::optional<std::string> PauseShortener::Measure(double from, double to) {
    Cancel();
    failure_.clear();
    if (dovren_controller_is_recording(&controller_))
        return "a take is being recorded";
    if (!std::isfinite(from) || !std::isfinite(to) || from < 0.0)
        return "not a stretch of time";
    std::vector<Heard> heard = HeardClips(controller_);
    double first = std::numeric_limits<double>::infinity();
    double last = 0.0;
    for (const Heard& clip : heard) {
        first = std::min(first, clip.state.track_region.from);
        last = std::max(last, clip.state.track_region.to);
    }
    const bool whole = !(to > from);
    const double start = whole ? first : from;
    const double end = whole ? last : to;
    if (heard.empty() || !(end > start))
        return "no audible clip";

    auto job = std::make_unique<Job>();
    job->start = start;
    job->in_region = !whole;
    job->power.assign(
        static_cast<std::size_t>(std::ceil((end - start) / kPauseWindowSeconds - 1e-9)), 0.0);
    // Every track that is not muted and has a strip of the engine's.
    const std::uint64_t tracks = dovren_controller_get_number_of_tracks(&controller_);
    const std::size_t strips =
        std::min<std::size_t>(tolvik_get_output_channel_strip_count_max(), 32);
    for (std::uint64_t i = 0; i < tracks && i < strips; ++i) {
        if (!dovren_track_is_mute(&controller_,
                                  dovren_controller_get_track_id_at_index(&controller_, i)))
            job->strips |= 1u << i;
    }
    std::uint32_t rate = tolvik_audio_engine_get_sample_rate(&engine_);
    if (rate == 0)
        rate = 44100;
    job->copies = effects_.MakeCopies(static_cast<int>(rate), 2, kRenderBlock);
    TolvikPluginSubstitutionMap* substitutions = tolvik_plugin_substitution_map_create();
    for (const auto& [live, copy] : job->copies.pairs)
        tolvik_plugin_substitution_map_insert(substitutions, live, copy);
    job->render.reset(
        tolvik_audio_engine_open_strip_render(&engine_, rate, kRenderBlock, substitutions));
    tolvik_plugin_substitution_map_release(substitutions);
    if (!job->render)
        return "the tracks could not be rendered";
    measured_ = false;
    job->heard = std::move(heard);
    Job& started = *job;
    job->thread = morvane::NamedThread("pause-finder", [&started] { Run(started); });
    job_ = std::move(job);
    return std::nullopt;
}

void PauseShortener::Run(Job& job) {
    const auto told = [](void* context, double fraction) {
        auto& j = *static_cast<Job*>(context);
        j.progress = fraction;
        return !j.cancelled.load();
    };
    std::vector<float> power(job.power.size());
    bool complete = true;
    if (job.cancelled || !tolvik_strip_render_measure_window_power(
                             job.render.get(), job.strips, job.start, kPauseWindowSeconds,
                             power.data(), power.size(), told, &job, &complete)) {
        job.stopped = true;
    } else if (!complete) {
        // Audio not read yet would pass for silence, and speech would be cut.
        job.incomplete = true;
    } else {
        std::copy(power.begin(), power.end(), job.power.begin());
    }
    job.render.reset();  // let go of the audio as soon as it is measured
    job.finished.store(true, std::memory_order_release);
}

void PauseShortener::Cancel() {
    if (!job_)
        return;
    job_->cancelled = true;
    job_->thread.join();
    job_.reset();
    measured_ = false;
}

double PauseShortener::Progress() const {
    return Measuring() ? job_->progress.load() : -1.0;
}

bool PauseShortener::Poll() {
    if (!job_ || measured_ || !job_->finished.load(std::memory_order_acquire))
        return false;
    job_->thread.join();
    if (job_->stopped || job_->incomplete) {
        failure_ = job_->incomplete ? "the audio of a clip is still being read" : "";
        job_.reset();
        return false;
    }
    measured_ = true;
    return true;
}

bool PauseShortener::Ready() const {
    return job_ && measured_ && HeardClips(controller_) == job_->heard;
}

std::optional<PausePlan> PauseShortener::Plan(const PauseSettings& settings) const {
    if (!Ready())
        return std::nullopt;
    return PlanPauses(job_->power, job_->start, settings, job_->in_region);
}

PauseShortener::Applied PauseShortener::Apply(const PauseSettings& settings) {
    if (dovren_controller_is_recording(&controller_))
        return {std::nullopt, "a take is being recorded"};
    std::optional<PausePlan> plan = Plan(settings);
    if (!plan)
        return {std::nullopt, "the project changed since it was measured"};
    if (plan->cuts.empty())
        return {std::nullopt, "no pause is that long"};
    std::vector<double> froms;
    std::vector<double> tos;
    for (const TimeSpan& cut : plan->cuts) {
        froms.push_back(cut.from);
        tos.push_back(cut.to);
    }
    if (dovren_controller_remove_time(&controller_, froms.data(), tos.data(), froms.size(),
                                      kPauseCutFadeSeconds) == 0)
        return {std::nullopt, "no pause could be cut"};
    // What was measured is not what plays now.
    Cancel();
    return {std::move(plan), {}};
}

}  // namespace morvane::session
