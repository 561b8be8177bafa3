// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one paint of a full-HD-wide waveform lane over a one-hour
// recording, at the zooms a user moves between: the whole hour, a typical
// editing view, and close to one summary point per 64 frames.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio_callback.h"
#include "audio_connection.h"
#include "juce_event_loop_bridge.h"
#include "qml_audio_engine.h"
#include "tolvik.h"
#include "waveform_view.h"

using namespace quorvin::marnic;

namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr double kSeconds = 3600.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 120;

template <class T>
void Append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// One hour of 16-bit mono speech-like material: a tone whose loudness swells
// and fades every few seconds, so the bars differ from column to column.
bool WriteOneHourWav(const QString& path) {
    const auto frames = static_cast<std::uint64_t>(kSeconds * kSampleRate);
    const auto dataSize = static_cast<std::uint32_t>(frames * 2);
    QByteArray header;
    header.append("RIFF");
    Append<std::uint32_t>(header, 36 + dataSize);
    header.append("WAVEfmt ");
    Append<std::uint32_t>(header, 16);
    Append<std::uint16_t>(header, 1);  // PCM
    Append<std::uint16_t>(header, 1);
    Append<std::uint32_t>(header, kSampleRate);
    Append<std::uint32_t>(header, kSampleRate * 2);
    Append<std::uint16_t>(header, 2);
    Append<std::uint16_t>(header, 16);
    header.append("data");
    Append<std::uint32_t>(header, dataSize);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    std::vector<std::int16_t> block(kSampleRate);
    for (std::uint64_t start = 0; start < frames; start += block.size()) {
        const std::size_t count = std::min<std::uint64_t>(block.size(), frames - start);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(start + i) / kSampleRate;
            const double envelope = 0.5 + 0.45 * std::sin(t * 0.7) * std::sin(t * 0.13);
            block[i] = static_cast<std::int16_t>(32767.0 * envelope * std::sin(t * 1300.0));
        }
        const auto bytes = static_cast<qint64>(count * sizeof(std::int16_t));
        if (file.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes)
            return false;
    }
    return true;
}

// The engine with the hour decoded into it, made once for every benchmark.
struct OneHourSession {
    OneHourSession()
        : engine(tolvik_audio_engine_create(), &tolvik_audio_engine_release),
          connection(AudioCallback([](double, int, int, int, int, int) {},
                                   [](const float* const*, int, float* const*, int, int) {}, [] {},
                                   [](const std::string&) {})),
          audioEngine(*engine, connection) {
        tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 0, 2, nullptr, kSampleRate);
        path = folder.filePath(QStringLiteral("one-hour.wav"));
        if (!WriteOneHourWav(path)) {
            std::fputs("could not write the one-hour file\n", stderr);
            std::abort();
        }
        const QByteArray utf8 = path.toUtf8();
        tolvik_audio_engine_create_buffer_from_file(engine.get(), utf8.constData());
        WaitForImport();
        // The decoded buffer is all the engine needs; the file can go.
        QFile::remove(path);
    }

    void WaitForImport() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (std::chrono::steady_clock::now() < deadline) {
            TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine.get());
            bool done = false;
            for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
                TolvikAudioEngineUpdate* update =
                    tolvik_audio_engine_update_copy_at_index(updates, i);
                done = done || update->type == TOLVIK_UPDATE_IMPORT_FINISHED ||
                       update->type == TOLVIK_UPDATE_IMPORT_FAILED;
                tolvik_audio_engine_update_release(update);
            }
            tolvik_audio_engine_updates_release(updates);
            if (done)
                return;
            QThread::msleep(5);
        }
        std::fputs("the one-hour import did not finish\n", stderr);
        std::abort();
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine;
    AudioConnection connection;
    QmlAudioEngine audioEngine;
};

// Made by the first benchmark that runs (a filtered run that needs none skips
// the hour's import) and ended in main while the application and JUCE still exist.
std::unique_ptr<OneHourSession> the_session;

OneHourSession& Session() {
    if (!the_session)
        the_session = std::make_unique<OneHourSession>();
    return *the_session;
}

void PaintLane(benchmark::State& state, double start, double pixelsPerSecond) {
    OneHourSession& session = Session();
    WaveformView view;
    view.setSize(QSizeF(kWidth, kHeight));
    view.SetAudioEngine(&session.audioEngine);
    view.SetSourceAudioId(session.path);
    view.SetPixelsPerSecond(pixelsPerSecond);
    view.SetSourceRegionStart(start);
    view.SetSourceRegionEnd(start + kWidth / pixelsPerSecond);
    view.SetFullSourceRegionStart(0.0);
    view.SetFullSourceRegionEnd(kSeconds);
    view.SetSourceFadeInDuration(2.0);
    view.SetSourceFadeOutDuration(2.0);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(&painter);
    }
}

void BM_WaveformPaintWholeHour(benchmark::State& state) {
    PaintLane(state, 0.0, kWidth / kSeconds);
}
BENCHMARK(BM_WaveformPaintWholeHour)->Unit(benchmark::kMicrosecond);

void BM_WaveformPaintEditingZoom(benchmark::State& state) {
    PaintLane(state, 1800.0, 100.0);
}
BENCHMARK(BM_WaveformPaintEditingZoom)->Unit(benchmark::kMicrosecond);

void BM_WaveformPaintCloseZoom(benchmark::State& state) {
    PaintLane(state, 1800.0, kSampleRate / 64.0);
}
BENCHMARK(BM_WaveformPaintCloseZoom)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The waveform only reads the engine: the audio connection opens no device.
    setenv("JACK_DEFAULT_SERVER", "marnic-views-bench-no-server", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    QGuiApplication application(argc, argv);
    JuceEventLoopBridge bridge;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_session.reset();
    return 0;
}
