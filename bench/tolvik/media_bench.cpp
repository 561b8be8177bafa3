// SPDX-License-Identifier: GPL-3.0-or-later
// Import and export against the reference command-line tools, side by side in one
// run, and the peak memory of a long import. Test audio is made with sox and lame
// in a temporary folder when the run starts. Run by hand (it takes a few minutes):
//
//   tolvik_media_bench --benchmark_min_time=1
//
// ImportMp3: a 10-minute stereo 128 kbit/s MP3 decoded into engine buffers
//   (create_buffer_from_file until the import finished), against
//   `ffmpeg -i x.mp3 -f null -`. Counter "ratio" = engine time / ffmpeg time.
// ExportMp3: a three-track 10-minute project exported to MP3, against `lame`
//   encoding the same mix from a WAV file. Counter "ratio" = engine / lame.
// ExportMp3Loudness: the same project normalised to -16 LUFS against the plain
//   export. Counter "ratio" = normalised / plain ("best_ratio" of the fastest
//   run of each); "wav_s": the plain export to
//   WAV, which is about the cost of rendering alone.
// ImportPeakMemory: the resident-memory high-water mark of a fresh process that
//   only imports a 60-minute stereo WAV file (counter "peak_mb").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capi/handles.h"
#include "tolvik.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& work_dir() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvik-bench-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    return dir;
}

void run_or_die(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", command.c_str());
        std::exit(1);
    }
}

double seconds_of(const std::string& command) {
    const auto start = Clock::now();
    run_or_die(command);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls until an update of `type` arrives; a failed import or a minute without
// it ends the run, so a broken engine gives an error instead of a hang.
void wait_for(TolvikAudioEngine* engine, std::uint32_t type) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline) {
        TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine);
        bool found = false;
        bool failed = false;
        for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
            TolvikAudioEngineUpdate* update = tolvik_audio_engine_update_copy_at_index(updates, i);
            found = found || update->type == type;
            failed = failed || update->type == TOLVIK_UPDATE_IMPORT_FAILED;
            tolvik_audio_engine_update_release(update);
        }
        tolvik_audio_engine_updates_release(updates);
        if (found)
            return;
        if (failed)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    std::fprintf(stderr, "benchmark failed: no update %u\n", static_cast<unsigned>(type));
    std::exit(1);
}

const std::string& ten_minute_mp3() {
    static const std::string path = [] {
        const std::string wav = work_dir() + "/talk.wav";
        const std::string mp3 = work_dir() + "/talk.mp3";
        run_or_die("sox -r 44100 -n -c 2 -b 16 " + wav +
                   " synth 600 pinknoise sine 220 tremolo 3 60 vol 0.3");
        run_or_die("lame --quiet -b 128 " + wav + " " + mp3);
        std::filesystem::remove(wav);
        return mp3;
    }();
    return path;
}

double engine_import_seconds(const std::string& path) {
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    const auto start = Clock::now();
    tolvik_audio_engine_create_buffer_from_file(engine, path.c_str());
    wait_for(engine, TOLVIK_UPDATE_IMPORT_FINISHED);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tolvik_audio_engine_release(engine);
    return seconds;
}

void ImportMp3(benchmark::State& state) {
    const std::string& mp3 = ten_minute_mp3();
    double engine_total = 0.0, ffmpeg_total = 0.0;
    for (auto _ : state) {
        const double engine = engine_import_seconds(mp3);
        const double ffmpeg = seconds_of("ffmpeg -v quiet -i " + mp3 + " -f null -");
        state.SetIterationTime(engine);
        engine_total += engine;
        ffmpeg_total += ffmpeg;
    }
    state.counters["engine_s"] = engine_total / static_cast<double>(state.iterations());
    state.counters["ffmpeg_s"] = ffmpeg_total / static_cast<double>(state.iterations());
    state.counters["ratio"] = engine_total / ffmpeg_total;
}
BENCHMARK(ImportMp3)->UseManualTime()->Unit(benchmark::kSecond);

// The three-track 10-minute project in a prepared engine.
TolvikAudioEngine* ten_minute_project() {
    constexpr double kSeconds = 600.0;
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    tolvik_audio_engine_prepare_audio_io(engine, 256, 0, 2, nullptr, 44100.0);
    auto& collector = engine->engine.collector();
    // Three voices taking turns over ten minutes, with some overlap.
    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(3);
    for (std::size_t track = 0; track < 3; ++track) {
        const auto frames = static_cast<std::size_t>(kSeconds * 44100.0);
        const std::string id = "voice" + std::to_string(track);
        auto buffer = tolvik::make_shared_object<tolvik::ChunkedLpcmBuffer>(
            collector, collector, tolvik::AudioBufferId(id), 1, 44100, frames);
        for (std::size_t cell = 0; cell < buffer->number_of_chunks(); ++cell) {
            std::vector<float> samples(tolvik::kChunkFrames);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const auto n = static_cast<float>(cell * tolvik::kChunkFrames + i);
                samples[i] = 0.2f * std::sin(n * 0.01f * static_cast<float>(track + 1)) *
                             std::sin(n * 0.00003f);
            }
            buffer->set(cell, tolvik::make_shared_object<tolvik::LpcmDataChunk>(
                                  collector, std::vector<std::vector<float>>{std::move(samples)}));
        }
        engine->engine.register_buffer(buffer);
        for (double start = static_cast<double>(track) * 20.0; start < kSeconds; start += 60.0) {
            tolvik_playback_sequence_add_clip(sequence, track, id.c_str(), engine, start, start,
                                              std::min(start + 30.0, kSeconds), 0.5, 0.5);
        }
    }
    tolvik_audio_engine_take_and_reset_playback_sequence(engine, sequence);
    wait_for(engine, TOLVIK_UPDATE_MASTER_CACHE_UPDATED);
    return engine;
}

// Seconds for one export of the engine's project (options may be null).
double export_seconds(TolvikAudioEngine* engine, const std::string& path, bool mp3,
                      const TolvikExportOptions* options) {
    TolvikPluginSubstitutionMap* map = tolvik_plugin_substitution_map_create();
    const auto start = Clock::now();
    tolvik_audio_engine_export_to_file_with_options(engine, path.c_str(), mp3, 2, 44100, 256,
                                                    nullptr, map, options);
    wait_for(engine, TOLVIK_UPDATE_EXPORT_FINISHED);
    tolvik_plugin_substitution_map_release(map);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ExportMp3(benchmark::State& state) {
    TolvikAudioEngine* engine = ten_minute_project();
    const std::string mix = work_dir() + "/mix.wav";
    export_seconds(engine, mix, false, nullptr);
    double engine_total = 0.0, lame_total = 0.0;
    for (auto _ : state) {
        const double ours = export_seconds(engine, work_dir() + "/mix.mp3", true, nullptr);
        const double lame = seconds_of("lame --quiet " + mix + " " + work_dir() + "/lame.mp3");
        state.SetIterationTime(ours);
        engine_total += ours;
        lame_total += lame;
    }
    state.counters["engine_s"] = engine_total / static_cast<double>(state.iterations());
    state.counters["lame_s"] = lame_total / static_cast<double>(state.iterations());
    state.counters["ratio"] = engine_total / lame_total;
    tolvik_audio_engine_release(engine);
}
BENCHMARK(ExportMp3)->UseManualTime()->Unit(benchmark::kSecond);

// ExportMp3Loudness: the same export normalised to -16 LUFS (a measuring pass,
// then the gain and the limiter) against the plain export, one after the other
// in each iteration. Counter "ratio" = normalised / plain.
void ExportMp3Loudness(benchmark::State& state) {
    TolvikAudioEngine* engine = ten_minute_project();
    const TolvikExportOptions loudness{true, -16.0, false};
    double plain_total = 0.0, normalised_total = 0.0, wav_total = 0.0;
    // The best of each, too: on a machine others share, the fastest run is the
    // one least disturbed.
    double plain_best = 1e9, normalised_best = 1e9;
    for (auto _ : state) {
        // Rendering alone, nearly: a WAV file costs next to nothing to write.
        wav_total += export_seconds(engine, work_dir() + "/plain.wav", false, nullptr);
        const double plain = export_seconds(engine, work_dir() + "/plain.mp3", true, nullptr);
        const double normalised =
            export_seconds(engine, work_dir() + "/normalised.mp3", true, &loudness);
        state.SetIterationTime(normalised);
        plain_total += plain;
        normalised_total += normalised;
        plain_best = std::min(plain_best, plain);
        normalised_best = std::min(normalised_best, normalised);
    }
    state.counters["best_ratio"] = normalised_best / plain_best;
    state.counters["plain_s"] = plain_total / static_cast<double>(state.iterations());
    state.counters["normalised_s"] = normalised_total / static_cast<double>(state.iterations());
    state.counters["ratio"] = normalised_total / plain_total;
    state.counters["wav_s"] = wav_total / static_cast<double>(state.iterations());
    tolvik_audio_engine_release(engine);
}
BENCHMARK(ExportMp3Loudness)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(5);

// The high-water mark of this process's resident memory, in kB.
long peak_resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void ImportPeakMemory(benchmark::State& state) {
    const std::string wav = work_dir() + "/hour.wav";
    if (!std::filesystem::exists(wav))
        run_or_die("sox -r 44100 -n -c 2 -b 16 " + wav + " synth 3600 sine 300 vol 0.3");
    double peak_mb = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // A fresh program of its own: a forked child would count the pages it
        // shares with this process, which earlier benchmarks have filled.
        const std::string command =
            "/proc/" + std::to_string(getpid()) + "/exe --import-peak " + wav;
        FILE* child = popen(command.c_str(), "r");
        long kb = -1;
        // The engine's log lines come first; the figure is the line "peak_kb=N".
        char line[512];
        while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr) {
            std::sscanf(line, "peak_kb=%ld", &kb);
        }
        if (child == nullptr || pclose(child) != 0 || kb <= 0) {
            state.SkipWithError("the import child failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peak_mb = static_cast<double>(kb) / 1024.0;
    }
    state.counters["peak_mb"] = peak_mb;
}
BENCHMARK(ImportPeakMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--import-peak") {
        engine_import_seconds(argv[2]);
        std::printf("peak_kb=%ld\n", peak_resident_kb());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir());
    return 0;
}
