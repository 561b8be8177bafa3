// SPDX-License-Identifier: GPL-3.0-or-later
// `morvane --export` start-up: from starting the process until the render
// begins (the engine's "export started" line), for a project of 16 tracks of
// 2,000 clips each. The clips come from one short WAV file per track, so the
// figure is the program's start, the project's load and the engine's set-up,
// not the decoding of hours of audio. Run by hand:
//
//   command_line_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dovren.h"

namespace {

constexpr int kTracks = 16;
// 16 tracks of 2,000 clips each makes 32,000 clips in all.
constexpr int kClipsPerTrack = 2000;

// A one-second 16-bit mono WAV of a quiet tone.
void WriteWav(const std::string& path) {
    // 44,100 frames at 44,100 Hz is exactly one second.
    const int frames = 44100;
    std::vector<short> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<short>(3000.0 * std::sin(i * 0.05));
    // The header fields are written byte by byte in little-endian order, as WAV requires, whatever
    // the host's byte order.
    const auto le32 = [](std::FILE* f, unsigned v) {
        for (int i = 0; i < 4; ++i)
            std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    const auto le16 = [](std::FILE* f, unsigned v) {
        std::fputc(static_cast<int>(v & 0xFF), f);
        std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("RIFF", f);
    // The RIFF size counts everything after this field: 36 header bytes plus 44,100 × 2 = 88,200
    // data bytes, which is 88,236.
    le32(f, 36 + frames * 2);
    std::fputs("WAVEfmt ", f);
    // This is a 16-byte fmt chunk: PCM (1), one channel, 44,100 Hz, a byte rate of 44,100 × 2, a
    // block of 2 bytes and 16 bits per sample.
    le32(f, 16);
    le16(f, 1);
    le16(f, 1);
    le32(f, 44100);
    le32(f, 88200);
    le16(f, 2);
    le16(f, 16);
    std::fputs("data", f);
    le32(f, frames * 2);
    std::fwrite(samples.data(), 2, samples.size(), f);
    std::fclose(f);
}

std::string WriteProject(const std::string& folder) {
    DovrenController* c = dovren_controller_create();
    // Tracks are added only until there are 16, whatever number the new controller starts with.
    while (dovren_controller_get_number_of_tracks(c) < kTracks)
        dovren_controller_add_track(c, 0);
    for (int t = 0; t < kTracks; ++t) {
        const std::string take = folder + "/take-" + std::to_string(t) + ".wav";
        WriteWav(take);
        const uint64_t track = dovren_controller_get_track_id_at_index(c, static_cast<uint64_t>(t));
        for (int i = 0; i < kClipsPerTrack; ++i) {
            // A clip starts every 2 s and plays 0.8 s (0.1 to 0.9 s of the one-second take), so
            // each track spans about 4,000 s.
            const double at = i * 2.0;
            dovren_controller_add_clip(c, track, take.c_str(), 1.0, 0.1, 0.9, at, at + 0.8);
        }
    }
    // There are 200 chapters, one every 20 s, the last at 3,980 s, all inside that span.
    for (int i = 0; i < 200; ++i)
        dovren_controller_add_chapter(c, i * 20.0);
    const std::string path = folder + "/Large.morvane";
    // Without the project file no iteration can run, so the process exits.
    if (!dovren_controller_save_project_to(c, path.c_str())) {
        std::fprintf(stderr, "benchmark setup failed: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    dovren_controller_destroy(c);
    return path;
}

void BM_CommandLineStartUp(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string project = WriteProject(folder.path().toStdString());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With DISPLAY removed and the XDG folders pointed into the temporary folder, the child runs
    // without a display and on a fresh home instead of the user's.
    environment.remove(QStringLiteral("DISPLAY"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(name), folder.path() + QStringLiteral("/home"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(MORVANE_EXECUTABLE),
                      {QStringLiteral("--export"), QString::fromStdString(project),
                       folder.path() + QStringLiteral("/out.mp3")});
        QByteArray seen;
        bool started = false;
        // Output is read until the marker appears. waitForReadyRead fails after 30 s with no
        // output or when the process ends, which ends the loop with started false.
        while (!started && process.waitForReadyRead(30000)) {
            seen += process.readAllStandardOutput();
            started = seen.contains("[DEBUG] export started");
        }
        // The time is taken on detection, before the kill, so stopping the process is not
        // measured.
        const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        // The render itself is not awaited; only the time up to its start counts.
        process.kill();
        process.waitForFinished();
        if (!started) {
            state.SkipWithError("the render did not start");
            // One failed start skips the remaining iterations.
            break;
        }
        state.SetIterationTime(seconds);
    }
}
// Manual time records only the start-to-render seconds, over five runs, shown in milliseconds.
BENCHMARK(BM_CommandLineStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
