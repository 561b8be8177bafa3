// SPDX-License-Identifier: GPL-3.0-or-later
// Shorten Pauses over a one-hour two-voice show: two mono tracks of an hour,
// held as 16-bit imports, measured from Measure until Poll finds the mix's power
// (the tracks rendered as they play, without effects here: what an effect costs
// is its own); then planning with the dialog's defaults (what each change of a
// setting costs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dovren.h"
#include "effect_lookup.h"
#include "engine_sync.h"
#include "pause_shortener.h"
#include "show_sources.h"

namespace {

constexpr double kShowSeconds = 3600.0;

class NoLookup : public morvane::session::EffectLookup {
public:
    void* LoadedEffect(std::uint64_t) const override { return nullptr; }
};

struct Show {
    Show() {
        for (std::uint64_t t = 0; t < 2; ++t) {
            const std::string id = "/bench/voice-" + std::to_string(t) + ".wav";
            engine->engine.register_buffer(
                morvane::bench::make_source(engine->engine.collector(), id, 1, kShowSeconds,
                                            static_cast<unsigned>(t + 1), true));
            dovren_controller_add_track(controller.get(), t);
            dovren_controller_add_clip(
                controller.get(), dovren_controller_get_track_id_at_index(controller.get(), t),
                id.c_str(), kShowSeconds, 0.0, kShowSeconds, 0.0, kShowSeconds);
        }
    }
    std::unique_ptr<TolvikAudioEngine, void (*)(TolvikAudioEngine*)> engine{
        tolvik_audio_engine_create(), &tolvik_audio_engine_release};
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller{
        dovren_controller_create(), &dovren_controller_destroy};
};

// No effect is loaded: there is nothing to copy.
class NoEffects : public morvane::session::OfflineEffects {
public:
    morvane::session::EffectCopies MakeCopies(int, int, int) override { return {}; }
};

// The engine plays the show, as a device would have it: the tracks' sequence sent.
void Play(Show& show) {
    tolvik_audio_engine_prepare_audio_io(show.engine.get(), 256, 0, 2, nullptr, 44100);
    const NoLookup lookup;
    morvane::session::EngineSync sync(*show.controller, *show.engine, lookup);
    sync.SendTrackChannels();
    sync.SendPlaybackSequence();
}

void BM_MeasureOneHourTwoVoices(benchmark::State& state) {
    Show show;
    Play(show);
    NoEffects effects;
    morvane::session::PauseShortener shortener(*show.controller, *show.engine, effects);
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (shortener.Measure()) {
            state.SkipWithError("measuring did not start");
            break;
        }
        while (!shortener.Poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["seconds"] =
        state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_MeasureOneHourTwoVoices)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlanOneHour(benchmark::State& state) {
    Show show;
    Play(show);
    NoEffects effects;
    morvane::session::PauseShortener shortener(*show.controller, *show.engine, effects);
    if (shortener.Measure()) {
        state.SkipWithError("measuring did not start");
        return;
    }
    while (!shortener.Poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::size_t pauses = 0;
    for (auto _ : state)
        pauses = shortener.Plan({})->pauses.size();
    state.counters["pauses"] = static_cast<double>(pauses);
}
BENCHMARK(BM_PlanOneHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
