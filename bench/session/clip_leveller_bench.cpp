// SPDX-License-Identifier: GPL-3.0-or-later
// Level Clips over a long show: 16 clips of 10 minutes each, their audio in
// memory (44.1 kHz, mono and stereo), from Start until Poll has set the gains.
// The reported time is the wall time of one levelling; "seconds" prints it plainly.
// The measuring runs on up to one thread a core.
// "bits": the sources held as floats (32) or as the 16-bit integers of a 16-bit import.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "clip_leveller.h"
#include "dovren.h"
#include "show_sources.h"

namespace {

using morvane::bench::make_source;

constexpr double kClipSeconds = 600.0;
constexpr std::size_t kClips = 16;

void BM_LevelSixteenTenMinuteClips(benchmark::State& state) {
    const auto channels = static_cast<std::uint16_t>(state.range(0));
    const bool sixteen_bit = state.range(1) == 16;
    std::unique_ptr<TolvikAudioEngine, void (*)(TolvikAudioEngine*)> engine(
        tolvik_audio_engine_create(), &tolvik_audio_engine_release);
    std::unique_ptr<DovrenController, void (*)(DovrenController*)> controller(
        dovren_controller_create(), &dovren_controller_destroy);
    dovren_controller_add_track(controller.get(), 0);
    const std::uint64_t track = dovren_controller_get_track_id_at_index(controller.get(), 0);
    for (std::size_t i = 0; i < kClips; ++i) {
        const std::string id = "/bench/show-" + std::to_string(i) + ".wav";
        engine->engine.register_buffer(make_source(engine->engine.collector(), id, channels,
                                                   kClipSeconds, static_cast<unsigned>(i + 1),
                                                   sixteen_bit));
        const double start = static_cast<double>(i) * kClipSeconds;
        dovren_controller_add_clip(controller.get(), track, id.c_str(), kClipSeconds, 0.0,
                                   kClipSeconds, start, start + kClipSeconds);
    }
    const std::vector<std::uint64_t> clips = morvane::session::ClipsToLevel(*controller);
    morvane::session::ClipLeveller leveller(*controller, *engine);

    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (leveller.Start(clips)) {
            state.SkipWithError("levelling did not start");
            break;
        }
        std::optional<morvane::session::LevelResult> result;
        while (!(result = leveller.Poll()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (!std::holds_alternative<morvane::session::Levelled>(*result)) {
            state.SkipWithError("levelling did not end levelled");
            break;
        }
        // The next round starts from the same gains.
        dovren_controller_undo(controller.get());
        tolvik_audio_engine_updates_release(tolvik_audio_engine_update(engine.get()));
    }
    state.counters["seconds"] =
        state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_LevelSixteenTenMinuteClips)
    ->ArgNames({"channels", "bits"})
    ->ArgsProduct({{1, 2}, {32, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
