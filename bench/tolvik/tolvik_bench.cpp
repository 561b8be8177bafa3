// SPDX-License-Identifier: GPL-3.0-or-later
// Audio-thread cost of the engine and the cost of waveform summaries.
//
// process_audio_io: 44.1 kHz, 256-frame blocks, 16 tracks all playing (half of the
// sources at 48 kHz, so resampled), with and without a no-op plug-in in all 68
// slots. The reported time is the audio thread's CPU time per block; the
// "rt_fraction" counter divides it by the block's real-time length (256 / 44100 s
// = 5.8 ms). "bits": the sources held as floats (32) or as 16 or packed 24-bit
// integers, as imports of such files are. "takes": as many mono takes recording
// at once (each from its own input of an 8-input device) while the tracks play;
// "allocations" counts what the audio thread allocated or freed over the run.
//
// copy_decimated_samples: a 1920-point summary of a one-hour buffer.
//
// LiveLoudnessWorker: the master loudness meter's worker over one minute of stereo
// 44.1 kHz audio, as it runs while playing: 256-frame pieces through the ring, a
// drain and a published reading every 20 ms. "core_percent" is its CPU time per
// second of audio, as a share of one core.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "allocation_counter.h"
#include "capi/handles.h"
#include "engine/frame_block_ring.h"
#include "export/loudness_meter.h"
#include "export/true_peak_meter.h"
#include "measure/live_loudness_meter.h"
#include "tolvik.h"

namespace {

constexpr std::uint32_t kBlock = 256;
constexpr double kRate = 44100.0;
constexpr double kSourceSeconds = 12.0;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void no_op_plugin(void*, float*, std::uint64_t, std::uint64_t) {}

tolvik::Shared<tolvik::ChunkedLpcmBuffer> make_buffer(tolvik::Collector& collector,
                                                      const std::string& id, std::uint32_t rate,
                                                      std::uint16_t channels, std::size_t frames,
                                                      std::size_t distinct_chunks, int bits = 32) {
    auto buffer = tolvik::make_shared_object<tolvik::ChunkedLpcmBuffer>(
        collector, collector, tolvik::AudioBufferId(id), channels, rate, frames);
    std::vector<tolvik::Shared<tolvik::LpcmDataChunk>> chunks;
    for (std::size_t c = 0; c < std::min(distinct_chunks, buffer->number_of_chunks()); ++c) {
        std::vector<std::vector<float>> data(channels, std::vector<float>(tolvik::kChunkFrames));
        std::vector<std::vector<std::int16_t>> narrow(
            channels, std::vector<std::int16_t>(tolvik::kChunkFrames));
        std::vector<std::vector<tolvik::Packed24>> wide(
            channels, std::vector<tolvik::Packed24>(tolvik::kChunkFrames));
        for (std::size_t ch = 0; ch < channels; ++ch) {
            for (std::size_t i = 0; i < tolvik::kChunkFrames; ++i) {
                data[ch][i] = 0.5f * std::sin(0.002f * static_cast<float>(i * (c + ch + 1)));
                narrow[ch][i] = static_cast<std::int16_t>(std::lround(data[ch][i] * 32767.0f));
                wide[ch][i] = tolvik::pack24(static_cast<std::int32_t>(
                    std::lround(static_cast<double>(data[ch][i]) * 8388607.0)));
            }
        }
        if (bits == 16) {
            chunks.push_back(
                tolvik::make_shared_object<tolvik::LpcmDataChunk>(collector, std::move(narrow)));
        } else if (bits == 24) {
            chunks.push_back(
                tolvik::make_shared_object<tolvik::LpcmDataChunk>(collector, std::move(wide)));
        } else {
            chunks.push_back(
                tolvik::make_shared_object<tolvik::LpcmDataChunk>(collector, std::move(data)));
        }
    }
    for (std::size_t cell = 0; cell < buffer->number_of_chunks(); ++cell)
        buffer->set(cell, chunks[cell % chunks.size()]);
    return buffer;
}

void BM_ProcessAudioIo(benchmark::State& state) {
    const bool with_plugins = state.range(0) != 0;
    const auto bits = static_cast<int>(state.range(1));
    const auto takes = static_cast<std::uint16_t>(state.range(2));
    const std::uint16_t inputs = std::max<std::uint16_t>(2, takes);
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    tolvik_audio_engine_prepare_audio_io(engine, kBlock, inputs, 2, &no_op_plugin, kRate);
    tolvik::Collector& collector = engine->engine.collector();

    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(16);
    for (std::size_t track = 0; track < 16; ++track) {
        const std::uint32_t rate = track % 2 == 0 ? 44100 : 48000;
        const std::string id = "/bench/" + std::to_string(track) + ".wav";
        const auto frames = static_cast<std::size_t>(kSourceSeconds * rate);
        engine->engine.register_buffer(
            make_buffer(collector, id, rate, track % 4 == 0 ? 1 : 2, frames, frames, bits));
        tolvik_playback_sequence_add_clip(sequence, track, id.c_str(), engine, 0.0, 0.0,
                                          kSourceSeconds - 0.5, 1.0, 1.0);
    }
    tolvik_audio_engine_take_and_reset_playback_sequence(engine, sequence);
    static int plugins[68];
    if (with_plugins) {
        std::vector<TolvikPluginSlotEntry> layout;
        for (int& plugin : plugins)
            layout.push_back({&plugin, false});
        tolvik_audio_engine_update_plugin_slot_layout(engine, layout.data(), layout.size());
    }
    tolvik_audio_engine_set_playhead_position(engine, 0.01);  // every clip already running
    tolvik_audio_engine_start_playback(engine);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvik-bench-" + std::to_string(getpid()));
    if (takes > 0) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> paths;
        std::vector<TolvikRecordingTake> wanted;
        for (std::uint16_t t = 0; t < takes; ++t)
            paths.push_back((folder / ("take-" + std::to_string(t) + ".wav")).string());
        for (std::uint16_t t = 0; t < takes; ++t)
            // Tracks past the sixteen strips: all sixteen go on playing.
            wanted.push_back({16u + t, paths[t].c_str(), {t, 0}, 1});
        if (!tolvik_audio_engine_start_recordings(engine, wanted.data(), wanted.size()))
            state.SkipWithError("the takes did not start");
    }
    tolvik_audio_engine_updates_release(tolvik_audio_engine_update(engine));

    std::vector<std::vector<float>> in(inputs, std::vector<float>(kBlock, 0.1f));
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    std::vector<const float*> in_ptrs;
    for (const std::vector<float>& channel : in)
        in_ptrs.push_back(channel.data());
    float* out_ptrs[] = {out[0].data(), out[1].data()};
    std::size_t blocks = 0;
    double seconds = 0.0;
    morvane::test::ScopedAllocationCount::reset();
    for (auto _ : state) {
        // CPU time of this thread, so that other load on the machine does not count.
        const double start = thread_cpu_seconds();
        {
            const morvane::test::ScopedAllocationCount counting;
            tolvik_audio_engine_process_audio_io(engine, in_ptrs.data(), in_ptrs.size(), out_ptrs,
                                                 2, kBlock);
        }
        const double elapsed = thread_cpu_seconds() - start;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        benchmark::DoNotOptimize(out[0][0]);
        // The control thread's side, outside the measurement: about 125 updates a
        // second against 172 blocks, and a loop before the sources end.
        if (++blocks % 4 != 0)
            tolvik_audio_engine_updates_release(tolvik_audio_engine_update(engine));
        if (tolvik_audio_engine_get_playhead_position(engine) > kSourceSeconds - 1.5) {
            tolvik_audio_engine_set_playhead_position(engine, 0.01);
        }
    }
    const double block_seconds = kBlock / kRate;
    state.counters["rt_fraction"] = seconds / static_cast<double>(blocks) / block_seconds;
    state.counters["allocations"] =
        static_cast<double>(morvane::test::ScopedAllocationCount::allocations() +
                            morvane::test::ScopedAllocationCount::frees());
    if (takes > 0)
        tolvik_audio_engine_stop_recording(engine);
    tolvik_audio_engine_release(engine);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ProcessAudioIo)
    ->ArgNames({"plugins", "bits", "takes"})
    ->ArgsProduct({{0, 1}, {32, 16, 24}, {0, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_CopyDecimatedSamples(benchmark::State& state) {
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    const std::size_t hour = 3600 * 48000;
    // Cells share a few chunks: the summary reads per-chunk mip-maps only.
    engine->engine.register_buffer(
        make_buffer(engine->engine.collector(), "/bench/hour.wav", 48000, 1, hour, 16));
    for (auto _ : state) {
        TolvikDecimatedSampleArray* array = tolvik_audio_engine_copy_decimated_samples(
            engine, "/bench/hour.wav", 0.0, 3600.0, 1920.0 / 3600.0);
        benchmark::DoNotOptimize(tolvik_decimated_sample_array_get_length(array));
        tolvik_decimated_sample_array_release(array);
    }
    tolvik_audio_engine_release(engine);
}
BENCHMARK(BM_CopyDecimatedSamples)->Unit(benchmark::kMicrosecond);

// An export's meters over one minute of stereo speech-like noise, in the 32-frame
// blocks the export renders: the loudness meter (integrated loudness and true
// peak) and the true-peak meter alone.
std::vector<float> minute_of_noise() {
    std::vector<float> samples(2 * 60 * 44100);
    unsigned state = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float envelope = 0.3f * std::abs(std::sin(static_cast<float>(i / 2) * 0.0002f));
        samples[i] = envelope * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    return samples;
}

template <class Meter>
void meter_minute(benchmark::State& state) {
    const std::vector<float> samples = minute_of_noise();
    for (auto _ : state) {
        Meter meter = [] {
            if constexpr (std::is_same_v<Meter, tolvik::LoudnessMeter>) {
                return Meter(2, 44100);
            } else {
                return Meter(2);
            }
        }();
        for (std::size_t at = 0; at < samples.size(); at += 64)
            meter.add(
                std::span(samples).subspan(at, std::min<std::size_t>(64, samples.size() - at)));
        benchmark::DoNotOptimize(meter.true_peak_dbtp());
    }
}
void BM_LoudnessMeterMinute(benchmark::State& state) {
    meter_minute<tolvik::LoudnessMeter>(state);
}
void BM_TruePeakMeterMinute(benchmark::State& state) {
    meter_minute<tolvik::TruePeakMeter>(state);
}
BENCHMARK(BM_LoudnessMeterMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TruePeakMeterMinute)->Unit(benchmark::kMillisecond);

void BM_LiveLoudnessWorker(benchmark::State& state) {
    const std::vector<float> samples = minute_of_noise();
    std::vector<tolvik::AudioFrame> frames(samples.size() / 2);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = {samples[2 * i], samples[2 * i + 1]};
    // 20 ms of 256-frame pieces: what the worker finds in the ring at each wake.
    constexpr std::size_t kPiecesPerWake = 4;
    tolvik::FrameBlockRing ring(64, kBlock);
    double cpu = 0.0;
    for (auto _ : state) {
        tolvik::LiveLoudnessMeter meter(44100, 2);
        for (std::size_t at = 0; at < frames.size(); at += kPiecesPerWake * kBlock) {
            for (std::size_t p = 0; p < kPiecesPerWake; ++p) {
                const std::size_t from = std::min(at + p * kBlock, frames.size());
                const std::size_t to = std::min(from + kBlock, frames.size());
                ring.push(std::span(frames).subspan(from, to - from), 1);
            }
            const double start = thread_cpu_seconds();
            while (ring.pop([&](std::span<const tolvik::AudioFrame> piece, std::uint64_t) {
                meter.add(piece);
            })) {
            }
            benchmark::DoNotOptimize(meter.reading());
            cpu += thread_cpu_seconds() - start;
        }
    }
    const double audio_seconds =
        static_cast<double>(state.iterations()) * static_cast<double>(frames.size()) / kRate;
    state.counters["core_percent"] = 100.0 * cpu / audio_seconds;
}
BENCHMARK(BM_LiveLoudnessWorker)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
