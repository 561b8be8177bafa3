// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory that an hour of audio adds to the program, by source: a 16-bit
// WAV, a 24-bit WAV, a 128 kbit/s MP3 (all 44.1 kHz stereo) and a stereo take
// recorded through the engine. Each case runs in a fresh process of its own, which
// imports (or records and loads) once and reports:
//
//   peak_per_hour   the rise of the resident high-water mark during the import
//                   (for the take: the recording and the load), in bytes per audio hour
//   after_per_hour  the rise of the resident size once it is done
//   held_per_hour   what the buffer's chunks hold (samples and summaries)
//   pcm_per_hour    the source's samples at their own width (16-bit: 635 MB)
//   peak_ratio      peak_per_hour / pcm_per_hour
//
// The audio is made with sox and lame in a temporary folder when the run starts;
// MORVANE_BENCH_SECONDS shortens it (figures are still per hour). Run by hand:
//
//   tolvik_memory_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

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

double audio_seconds() {
    const char* text = std::getenv("MORVANE_BENCH_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 3600.0;
}

const std::string& work_dir() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvik-memory-XXXXXX").string();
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

// A file of `seconds` of speech-like stereo sound at `bits` (MP3: 16-bit, encoded).
std::string make_source(const std::string& name, int bits, bool mp3, double seconds) {
    const std::string wav = work_dir() + "/" + name + ".wav";
    if (!std::filesystem::exists(wav)) {
        run_or_die("sox -r 44100 -n -c 2 -b " + std::to_string(bits) + " " + wav + " synth " +
                   std::to_string(seconds) + " pinknoise sine 220 tremolo 3 60 vol 0.3");
    }
    if (!mp3)
        return wav;
    const std::string path = work_dir() + "/" + name + ".mp3";
    if (!std::filesystem::exists(path))
        run_or_die("lame --quiet -b 128 " + wav + " " + path);
    return path;
}

std::size_t status_bytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoul(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

void release_updates(TolvikAudioEngine* engine, bool* import_finished = nullptr) {
    TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine);
    for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
        TolvikAudioEngineUpdate* update = tolvik_audio_engine_update_copy_at_index(updates, i);
        if (import_finished != nullptr && update->type == TOLVIK_UPDATE_IMPORT_FINISHED)
            *import_finished = true;
        if (update->type == TOLVIK_UPDATE_IMPORT_FAILED) {
            std::fprintf(stderr, "import failed\n");
            std::exit(1);
        }
        tolvik_audio_engine_update_release(update);
    }
    tolvik_audio_engine_updates_release(updates);
}

void import_and_wait(TolvikAudioEngine* engine, const std::string& path) {
    tolvik_audio_engine_create_buffer_from_file(engine, path.c_str());
    bool finished = false;
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (!finished && Clock::now() < deadline) {
        release_updates(engine, &finished);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!finished) {
        std::fprintf(stderr, "the import of %s did not finish\n", path.c_str());
        std::exit(1);
    }
}

// Records `seconds` of a stereo tone as a take at `path` and waits until the take
// is loaded into its buffer.
void record_and_wait(TolvikAudioEngine* engine, const std::string& path, double seconds) {
    constexpr std::size_t kBlock = 256;
    if (!tolvik_audio_engine_start_recording(engine, 0, path.c_str())) {
        std::fprintf(stderr, "the recording did not start\n");
        std::exit(1);
    }
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    const float* in_ptrs[] = {in[0].data(), in[1].data()};
    float* out_ptrs[] = {out[0].data(), out[1].data()};
    const auto blocks = static_cast<std::size_t>(seconds * 44100.0) / kBlock;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const auto n = static_cast<float>((b * kBlock + i) % 44100);
            in[0][i] = 0.3f * std::sin(n * 0.0313f);
            in[1][i] = 0.3f * std::sin(n * 0.0471f);
        }
        tolvik_audio_engine_process_audio_io(engine, in_ptrs, 2, out_ptrs, 2, kBlock);
        // Faster than real time, but never faster than the take is written.
        if (b % 64 == 63) {
            release_updates(engine);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    tolvik_audio_engine_stop_recording(engine);
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (Clock::now() < deadline) {
        release_updates(engine);
        const auto buffer = engine->engine.get_lpcm_data(tolvik::AudioBufferId(path));
        bool loaded = buffer && buffer->number_of_chunks() > 0;
        for (std::size_t k = 0; loaded && k < buffer->number_of_chunks(); ++k)
            loaded = buffer->has_data(k);
        if (loaded)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "the take was not loaded\n");
    std::exit(1);
}

// The child: measures one import (or take) and prints "peak= after= held= frames=".
int measure(const std::string& kind, const std::string& path, const std::string& warm_up) {
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    // The threads, libraries and first allocations of an import come before the count.
    import_and_wait(engine, warm_up);
    if (kind == "record") {
        tolvik_audio_engine_prepare_audio_io(engine, 256, 2, 2, nullptr, 44100.0);
        release_updates(engine);
    }
    const std::size_t before = status_bytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again here
    if (kind == "record")
        record_and_wait(engine, path, audio_seconds());
    else
        import_and_wait(engine, path);
    const std::size_t peak = status_bytes("VmHWM");
    const std::size_t after = status_bytes("VmRSS");
    const auto buffer = engine->engine.get_lpcm_data(tolvik::AudioBufferId(path));
    std::printf("peak=%zu after=%zu held=%zu frames=%zu\n", peak - std::min(peak, before),
                after - std::min(after, before), buffer ? buffer->held_bytes() : 0,
                buffer ? buffer->len() : 0);
    tolvik_audio_engine_release(engine);
    return 0;
}

void run_case(benchmark::State& state, const std::string& kind, const std::string& path,
              int bytes_per_sample) {
    const std::string warm_up = make_source("warm-up", 16, false, 1.0);
    double peak = 0, after = 0, held = 0, frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --measure " + kind +
                                    " " + path + " " + warm_up;
        FILE* child = popen(command.c_str(), "r");
        bool measured = false;
        char line[512];
        while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr) {
            std::size_t p = 0, a = 0, h = 0, f = 0;
            if (std::sscanf(line, "peak=%zu after=%zu held=%zu frames=%zu", &p, &a, &h, &f) == 4) {
                peak = static_cast<double>(p);
                after = static_cast<double>(a);
                held = static_cast<double>(h);
                frames = static_cast<double>(f);
                measured = true;
            }
        }
        if (child == nullptr || pclose(child) != 0 || !measured) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double hours = frames / 44100.0 / 3600.0;
    const double pcm = 3600.0 * 44100.0 * 2.0 * bytes_per_sample;
    state.counters["peak_per_hour"] = peak / hours;
    state.counters["after_per_hour"] = after / hours;
    state.counters["held_per_hour"] = held / hours;
    state.counters["pcm_per_hour"] = pcm;
    state.counters["peak_ratio"] = peak / hours / pcm;
    state.counters["audio_s"] = frames / 44100.0;
}

void Wav16(benchmark::State& state) {
    run_case(state, "import", make_source("wav16", 16, false, audio_seconds()), 2);
}
void Wav24(benchmark::State& state) {
    run_case(state, "import", make_source("wav24", 24, false, audio_seconds()), 3);
}
void Mp3(benchmark::State& state) {
    run_case(state, "import", make_source("mp3", 16, true, audio_seconds()), 2);
}
void Recording(benchmark::State& state) {
    run_case(state, "record", work_dir() + "/take.wav", 2);
    std::filesystem::remove(work_dir() + "/take.wav");
}
BENCHMARK(Wav16)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Wav24)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Mp3)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Recording)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--measure")
        return measure(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir());
    return 0;
}
