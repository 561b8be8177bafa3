// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform view over a real engine: float WAV files with known levels are
// imported through the engine's C interface and painted offscreen.
#include <gtest/gtest.h>

#include <QFile>
#include <QPicture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio_callback.h"
#include "audio_connection.h"
#include "qml_audio_engine.h"
#include "tolvik.h"
#include "views_test_support.h"
#include "waveform_view.h"

namespace quorvin::marnic::test {
namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr QRgb kFullScale = 0xFFFFDD5C;
constexpr QRgb kWhite = 0xFFFFFFFF;

template <class T>
void Append(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// A mono 32-bit float WAV: the engine reads the samples back exactly.
void WriteFloatWav(const QString& path, const std::vector<float>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    QByteArray bytes;
    bytes.append("RIFF");
    Append<std::uint32_t>(bytes, 36 + dataSize);
    bytes.append("WAVEfmt ");
    Append<std::uint32_t>(bytes, 16);
    Append<std::uint16_t>(bytes, 3);  // IEEE float
    Append<std::uint16_t>(bytes, 1);
    Append<std::uint32_t>(bytes, kSampleRate);
    Append<std::uint32_t>(bytes, kSampleRate * 4);
    Append<std::uint16_t>(bytes, 4);
    Append<std::uint16_t>(bytes, 32);
    bytes.append("data");
    Append<std::uint32_t>(bytes, dataSize);
    bytes.append(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(dataSize));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

AudioCallback SilentCallback() {
    return AudioCallback([](double, int, int, int, int, int) {},
                         [](const float* const*, int, float* const*, int, int) {}, [] {},
                         [](const std::string&) {});
}

class WaveformViewTest : public testing::Test {
protected:
    WaveformViewTest() {
        tolvik_audio_engine_prepare_audio_io(engine_.get(), 256, 0, 2, nullptr, kSampleRate);
        view_.SetAudioEngine(&audioEngine_);
    }

    // Writes and imports `samples`; answers the buffer's id once fully decoded.
    QString Import(const QString& name, const std::vector<float>& samples) {
        const QString path = dir_.filePath(name);
        WriteFloatWav(path, samples);
        const QByteArray utf8 = path.toUtf8();
        tolvik_audio_engine_create_buffer_from_file(engine_.get(), utf8.constData());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine_.get());
            bool finished = false;
            for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
                TolvikAudioEngineUpdate* update =
                    tolvik_audio_engine_update_copy_at_index(updates, i);
                if (update->type == TOLVIK_UPDATE_IMPORT_FINISHED &&
                    QString::fromUtf8(update->first.string) == path)
                    finished = true;
                EXPECT_NE(update->type, static_cast<std::uint32_t>(TOLVIK_UPDATE_IMPORT_FAILED))
                    << update->second.string;
                tolvik_audio_engine_update_release(update);
            }
            tolvik_audio_engine_updates_release(updates);
            if (finished)
                return path;
            QThread::msleep(2);
        }
        ADD_FAILURE() << "import of " << path.toStdString() << " did not finish";
        return path;
    }

    // Shows [0, seconds] of `id` at `pixelsPerSecond` as an unfaded clip would.
    void Show(const QString& id, double seconds, double pixelsPerSecond, double height) {
        view_.SetSourceAudioId(id);
        view_.SetPixelsPerSecond(pixelsPerSecond);
        view_.SetSourceRegionStart(0.0);
        view_.SetSourceRegionEnd(seconds);
        view_.SetFullSourceRegionStart(0.0);
        view_.SetFullSourceRegionEnd(seconds);
        view_.setSize(QSizeF(seconds * pixelsPerSecond, height));
    }

    QTemporaryDir dir_;
    std::unique_ptr<TolvikAudioEngine, decltype(&tolvik_audio_engine_release)> engine_{
        tolvik_audio_engine_create(), &tolvik_audio_engine_release};
    AudioConnection connection_{SilentCallback()};
    QmlAudioEngine audioEngine_{*engine_, connection_};
    WaveformView view_;
};

// Blocks of `columns` pixel columns at 100 pixels per second (441 frames each),
// one constant level per block. Summaries spill a little over block edges, so
// only each block's middle column is judged.
std::vector<float> LevelBlocks(const std::vector<float>& levels, int columns) {
    std::vector<float> samples;
    for (float level : levels)
        samples.insert(samples.end(), static_cast<std::size_t>(columns) * 441, level);
    return samples;
}

TEST_F(WaveformViewTest, EachColumnIsABarOfItsPeakOnASixtyDecibelScale) {
    // 0, -60 dB, -20 dB, full scale, above full scale, then the source ends.
    const QString id = Import("levels.wav", LevelBlocks({0.0f, 0.001f, 0.1f, 1.0f, 1.5f}, 5));
    Show(id, 0.4, 100.0, 90.0);
    const QImage image = Render(view_);

    EXPECT_EQ(PaintedInColumn(image, 2), 0) << "a peak of 0 draws nothing";
    EXPECT_EQ(PaintedInColumn(image, 7), 0) << "a peak at -60 dB draws nothing";
    // -20 dB is two thirds of the height, rising from the bottom edge.
    EXPECT_NEAR(CountInColumn(image, 12, kWhite), 60, 1);
    EXPECT_EQ(image.pixel(12, 89), kWhite);
    EXPECT_EQ(image.pixel(12, 25), 0u);
    EXPECT_EQ(PaintedInColumn(image, 12), CountInColumn(image, 12, kWhite));
    // Full scale and beyond: the whole height in the warning colour.
    EXPECT_EQ(CountInColumn(image, 17, kFullScale), 90);
    EXPECT_EQ(CountInColumn(image, 22, kFullScale), 90);
    // Beyond the source's end the columns stay empty.
    for (int x = 26; x < 40; ++x)
        EXPECT_EQ(PaintedInColumn(image, x), 0) << "column " << x;
}

// Painted into a recording, the view draws one line per column as any painter
// allows; played back onto an image, those lines must set exactly the pixels
// the direct image path sets.
QImage RenderThroughPicture(QQuickPaintedItem& item) {
    QPicture picture;
    QPainter recorder(&picture);
    item.paint(&recorder);
    recorder.end();
    QImage image(static_cast<int>(item.width()), static_cast<int>(item.height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter player(&image);
    picture.play(&player);
    player.end();
    return image;
}

TEST_F(WaveformViewTest, LinesAndTheDirectImageSetTheSamePixels) {
    std::vector<float> ramp(2 * kSampleRate);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / static_cast<float>(ramp.size()) * 1.2f;
    const QString id = Import("ramp.wav", ramp);
    Show(id, 2.0, 200.0, 77.0);
    view_.SetSourceFadeInDuration(0.5);
    view_.SetWaveformColor(QColor(40, 80, 160, 200));
    const QImage direct = Render(view_);
    const QImage lines = RenderThroughPicture(view_);
    ASSERT_EQ(direct.size(), lines.size());
    int differences = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x)
            differences += direct.pixel(x, y) != lines.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(CountInColumn(direct, 399, kFullScale), 0);
}

TEST_F(WaveformViewTest, NormalColumnsUseTheWaveformColour) {
    const QString id = Import("quiet.wav", LevelBlocks({0.1f}, 5));
    Show(id, 0.05, 100.0, 30.0);
    view_.SetWaveformColor(QColor(10, 200, 30));
    const QImage image = Render(view_);
    EXPECT_NEAR(CountInColumn(image, 2, qRgb(10, 200, 30)), 20, 1);
    EXPECT_EQ(PaintedInColumn(image, 2), CountInColumn(image, 2, qRgb(10, 200, 30)));
}

// The clip's own gain is drawn: the bars show what will be heard.
TEST_F(WaveformViewTest, TheClipsGainScalesTheBars) {
    const QString id = Import("quiet.wav", LevelBlocks({0.1f}, 5));
    Show(id, 0.05, 100.0, 60.0);
    const struct {
        double gain_db;
        int white, full_scale;
    } cases[] = {
        {0.0, 40, 0},    // -20 dB: two thirds of the height
        {-20.0, 20, 0},  // -40 dB: a third
        {+20.0, 0, 60},  // 0 dB: full scale
        {-60.0, 0, 0},   // far below the scale, though not silent when played
    };
    for (const auto& c : cases) {
        view_.SetGainDb(c.gain_db);
        const QImage image = Render(view_);
        EXPECT_NEAR(CountInColumn(image, 2, kWhite), c.white, 1) << c.gain_db;
        EXPECT_EQ(CountInColumn(image, 2, kFullScale), c.full_scale) << c.gain_db;
    }
}

TEST_F(WaveformViewTest, FadesScaleTheBarsAlongTheClipsEnvelope) {
    // Three seconds at full scale; 1.8 s fade-in and 1 s fade-out at 10 px per second.
    const QString id = Import("full.wav", std::vector<float>(3 * kSampleRate, 1.0f));
    Show(id, 3.0, 10.0, 60.0);
    view_.SetSourceFadeInDuration(1.8);
    view_.SetSourceFadeOutDuration(1.0);
    const QImage image = Render(view_);

    EXPECT_EQ(PaintedInColumn(image, 0), 0) << "the fade-in starts silent";
    for (int x = 1; x < 18; ++x) {
        EXPECT_GT(PaintedInColumn(image, x), 0) << "column " << x;
        EXPECT_GE(PaintedInColumn(image, x), PaintedInColumn(image, x - 1)) << "column " << x;
        EXPECT_EQ(CountInColumn(image, x, kFullScale), 0) << "column " << x;
    }
    // Half gain in the fade-in's middle: -6.02 dB, 0.8997 of the height.
    EXPECT_NEAR(CountInColumn(image, 9, kWhite), 54, 1);
    EXPECT_EQ(CountInColumn(image, 19, kFullScale), 60) << "full gain between the fades";
    // Gain 0.1 near the end of the fade-out: -20 dB, two thirds of the height.
    EXPECT_NEAR(CountInColumn(image, 29, kWhite), 40, 1);
}

TEST_F(WaveformViewTest, ThePartOfAClipRegionInViewFollowsTheSourceTime) {
    // The clip uses [1, 3] s of a 3 s source; the view shows [2, 3] s of it.
    const QString id = Import("full3.wav", std::vector<float>(3 * kSampleRate, 1.0f));
    Show(id, 3.0, 10.0, 60.0);
    view_.SetFullSourceRegionStart(1.0);
    view_.SetSourceFadeInDuration(2.0);
    view_.SetSourceRegionStart(2.0);
    view_.setWidth(10.0);
    const QImage image = Render(view_);
    // Column 0 is 1 s into the 2 s fade-in: half gain.
    EXPECT_NEAR(CountInColumn(image, 0, kWhite), 54, 1);
}

TEST_F(WaveformViewTest, MissingAudioIsPaddedWithSilentPointsUpToTheWidth) {
    Show(QStringLiteral("/nowhere/unknown.wav"), 0.4, 100.0, 30.0);
    view_.setWidth(40.5);
    EXPECT_EQ(view_.FetchDecimatedData().size(), 41u);
    EXPECT_TRUE(IsBlank(Render(view_)));

    // A region shorter than the item: the engine answers fewer points.
    const QString id = Import("short.wav", LevelBlocks({1.0f}, 40));
    Show(id, 0.4, 100.0, 30.0);
    view_.SetSourceRegionEnd(0.2);
    const std::vector<TolvikDecimatedSample> points = view_.FetchDecimatedData();
    ASSERT_EQ(points.size(), 40u);
    EXPECT_EQ(points[39].min, 0.0f);
    EXPECT_EQ(points[39].max, 0.0f);
    const QImage image = Render(view_);
    EXPECT_EQ(CountInColumn(image, 10, kFullScale), 30);
    EXPECT_EQ(PaintedInColumn(image, 30), 0);
}

TEST_F(WaveformViewTest, DrawsNothingWithoutAZoomOrAnEngine) {
    const QString id = Import("loud.wav", LevelBlocks({1.0f}, 10));
    Show(id, 0.1, 100.0, 30.0);
    ASSERT_FALSE(IsBlank(Render(view_)));

    for (double zoom : {0.0, -100.0}) {
        view_.SetPixelsPerSecond(zoom);
        EXPECT_TRUE(IsBlank(Render(view_))) << zoom;
    }
    view_.SetPixelsPerSecond(100.0);
    view_.SetAudioEngine(nullptr);
    EXPECT_TRUE(IsBlank(Render(view_)));
}

}  // namespace
}  // namespace quorvin::marnic::test
