// SPDX-License-Identifier: GPL-3.0-or-later
// Each built-in effect on stereo strips: blocks of 256 frames at 48 kHz, as the
// engine hands them to a slot. "block_percent" is the processor time one block
// (of all the strips) takes, as a share of the 5.3 ms the block lasts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bundled_compressor_instance.h"
#include "bundled_de_esser_instance.h"
#include "bundled_gain_instance.h"
#include "bundled_high_pass_instance.h"
#include "bundled_hum_removal_instance.h"
#include "bundled_limiter_instance.h"
#include "bundled_noise_gate_instance.h"
#include "bundled_noise_reduction_instance.h"
#include "process_plugin.h"

namespace {

using quorvin::marnic::BundledEffectInstance;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
// Enough distinct blocks that the input is not one block over and over.
constexpr int kBlocks = 64;

// A voice-like test signal: a tone whose level wanders, over noise.
std::vector<float> Signal() {
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> samples(2 * kFrames * kBlocks);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const auto voice = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * 180 * t) *
                                              std::abs(std::sin(2 * 3.14159265 * 3 * t)));
        samples[2 * i] = voice + noise(random);
        samples[2 * i + 1] = voice + noise(random);
    }
    return samples;
}

template <typename Effect>
void BM_Effect(benchmark::State& state) {
    const auto strips = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<BundledEffectInstance>> effects;
    for (std::size_t i = 0; i < strips; ++i) {
        effects.push_back(std::make_unique<Effect>());
        effects.back()->Prepare(kRate, 2, kFrames);
    }
    const std::vector<float> input = Signal();
    std::vector<float> block(2 * kFrames);
    std::size_t next = 0;
    for (auto _ : state) {
        for (auto& effect : effects) {
            // A fresh block each time, as the strip would deliver it.
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(next * 2 * kFrames),
                        2 * kFrames, block.begin());
            quorvin::marnic::process_plugin(effect.get(), block.data(), 2, kFrames);
            benchmark::DoNotOptimize(block.data());
        }
        next = (next + 1) % kBlocks;
    }
    // elapsed / (iterations × block duration / 100): the percentage of a block.
    const double blockSeconds = kFrames / kRate;
    state.counters["block_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

using namespace quorvin::marnic;
BENCHMARK(BM_Effect<BundledNoiseReductionInstance>)->Name("NoiseReduction")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledHighPassInstance>)->Name("HighPass")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledDeEsserInstance>)->Name("DeEsser")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledHumRemovalInstance>)->Name("HumRemoval")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledCompressorInstance>)->Name("Compressor")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledLimiterInstance>)->Name("Limiter")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledNoiseGateInstance>)->Name("NoiseGate")->Arg(1)->Arg(16);
BENCHMARK(BM_Effect<BundledGainInstance>)->Name("Gain")->Arg(1)->Arg(16);

BENCHMARK_MAIN();
