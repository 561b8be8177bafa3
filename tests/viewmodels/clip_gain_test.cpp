// SPDX-License-Identifier: GPL-3.0-or-later
// A clip's gain as the user changes it (handle, typed field), Level Clips with its
// kept choices and its levelling of imported files, and the loudness meter's text.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "clip_gain_scale.h"
#include "clip_list_view_model.h"
#include "clip_view_model.h"
#include "level_view_model.h"
#include "meters_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

const QString kMinus = QString(QChar(0x2212));

// A 16-bit mono WAV of a 1 kHz sine at `amplitude` (full scale 1), with one
// sample of `spike` in its middle when that is not 0.
std::string write_tone_wav(const QString& path, double seconds, double amplitude,
                           double spike = 0.0) {
    std::vector<double> samples(static_cast<std::size_t>(seconds * 44100.0));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
    if (spike != 0.0)
        samples[samples.size() / 2] = spike;
    return write_mono_wav(path, samples);
}

TEST(ClipGainScale, DragsTextAndTypedValues) {
    const struct {
        double start, coarse, fine, expected;
    } drags[] = {
        {0.0, 10.0, 0.0, 5.0},       {0.0, 0.0, -7.0, -0.7}, {0.0, 1000.0, 0.0, 24.0},
        {-59.0, -100.0, 0.0, -60.0}, {0.3, 1.0, 0.0, 1.0},   {-3.0, 0.0, 0.0, -3.0},
        {-3.0, 0.4, 0.0, -3.0},  // under half a step: stays
        {0.0, 4.0, -3.0, 1.7},   // Shift pressed halfway: no jump, tenths from then on
    };
    for (const auto& d : drags) {
        EXPECT_DOUBLE_EQ(ClipGainScale::Dragged(d.start, d.coarse, d.fine), d.expected)
            << d.start << " dragged " << d.coarse << " and " << d.fine << " fine";
    }
    EXPECT_DOUBLE_EQ(ClipGainScale::LinePosition(24.0), 0.0);
    EXPECT_DOUBLE_EQ(ClipGainScale::LinePosition(-60.0), 1.0);
    EXPECT_DOUBLE_EQ(ClipGainScale::LinePosition(0.0), 24.0 / 84.0);
    EXPECT_DOUBLE_EQ(ClipGainScale::LinePosition(100.0), 0.0);

    EXPECT_EQ(ClipGainScale::Text(0.0), QStringLiteral("0.0 dB"));
    EXPECT_EQ(ClipGainScale::Text(-0.04), QStringLiteral("0.0 dB"));
    EXPECT_EQ(ClipGainScale::Text(-6.0), kMinus + QStringLiteral("6.0 dB"));
    EXPECT_EQ(ClipGainScale::Text(3.46), QStringLiteral("+3.5 dB"));

    const struct {
        const char* typed;
        std::optional<double> expected;
    } typed[] = {{"-6", -6.0},
                 {"\u2212"
                  "6 dB",
                  -6.0},
                 {" +3,5 ", 3.5},
                 {"100", 24.0},
                 {"-80 dB", -60.0},
                 {"abc", std::nullopt},
                 {"", std::nullopt},
                 {"nan", std::nullopt},
                 {"6 dBFS", std::nullopt}};
    for (const auto& t : typed)
        EXPECT_EQ(ClipGainScale::Parse(QString::fromUtf8(t.typed)), t.expected) << t.typed;
}

TEST(LoudnessText, OneDecimalARealMinusAndADashForNone) {
    EXPECT_EQ(MetersViewModel::LoudnessText(false, -20.0), QStringLiteral("\u2013"));
    EXPECT_EQ(MetersViewModel::LoudnessText(true, -19.04), kMinus + QStringLiteral("19.0"));
    EXPECT_EQ(MetersViewModel::LoudnessText(true, -0.01), QStringLiteral("0.0"));
    EXPECT_EQ(MetersViewModel::LoudnessText(true, 0.5), QStringLiteral("0.5"));
    EXPECT_EQ(MetersViewModel::LoudnessText(true, -200.0), kMinus + QStringLiteral("99.9"));
}

class ClipGainTest : public ViewModelTest {
protected:
    void SetUp() override { Prepare(); }

    std::uint64_t FirstClip() const {
        return dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), 0);
    }
    double Gain(std::uint64_t clip) const {
        return dovren_clip_get_gain_db(controller.get(), clip);
    }
};

TEST_F(ClipGainTest, AClipsGainIsOneUndoStepAndTypedTextIsChecked) {
    dovren_controller_add_clip(controller.get(), TrackId(0), "/audio/a.wav", 10.0, 0.0, 5.0, 0.0,
                               5.0);
    ClipListViewModel clips;
    clips.SetProject(project.get());
    clips.SetTrackId(static_cast<int>(TrackId(0)));
    auto* clip = clips.data(clips.index(0), ClipListViewModel::ClipRole).value<ClipViewModel*>();
    ASSERT_NE(clip, nullptr);
    QSignalSpy gain(clip, &ClipViewModel::gainDbChanged);
    QSignalSpy undo(project.get(), &ProjectViewModel::canUndoChanged);

    clips.setClipGain(clip->GetClipId(), -6.5);
    EXPECT_EQ(clip->GetGainDb(), -6.5);
    EXPECT_EQ(clip->GetGainText(), kMinus + QStringLiteral("6.5 dB"));
    EXPECT_EQ(gain.count(), 1);
    EXPECT_TRUE(project->GetCanUndo());
    EXPECT_EQ(undo.count(), 1);

    EXPECT_FALSE(clips.setClipGainFromText(clip->GetClipId(), QStringLiteral("loud")));
    EXPECT_EQ(Gain(FirstClip()), -6.5);
    EXPECT_TRUE(clips.setClipGainFromText(clip->GetClipId(), QStringLiteral("+30 dB")));
    EXPECT_EQ(Gain(FirstClip()), 24.0);

    project->undo();
    EXPECT_EQ(Gain(FirstClip()), -6.5);
    project->undo();
    EXPECT_EQ(Gain(FirstClip()), 0.0);
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);

    // A fade is changed on the clip itself, not through the project: Undo and
    // Redo follow at the next tick all the same.
    ASSERT_TRUE(project->GetCanRedo());
    clip = clips.data(clips.index(0), ClipListViewModel::ClipRole).value<ClipViewModel*>();
    ASSERT_NE(clip, nullptr);
    clip->adjustFadeIn(0.5);
    project->Update();
    EXPECT_FALSE(project->GetCanRedo());
    EXPECT_TRUE(project->GetCanUndo());
}

TEST_F(ClipGainTest, TheChoicesAreKeptAndAnImportIsLevelledInOneStep) {
    LevelViewModel* leveller = project->GetLeveller();
    EXPECT_EQ(leveller->GetTargetLufs(), -19.0);
    EXPECT_FALSE(leveller->GetLevelOnImport());
    QSignalSpy settings(leveller, &LevelViewModel::settingsChanged);
    leveller->setTargetLufs(-14.0);  // not offered
    EXPECT_EQ(leveller->GetTargetLufs(), -19.0);
    leveller->setTargetLufs(-16.0);
    leveller->setLevelOnImport(true);
    EXPECT_EQ(settings.count(), 2);
    {
        const LevelViewModel again(*project, *controller, *engine);
        EXPECT_EQ(again.GetTargetLufs(), -16.0);
        EXPECT_TRUE(again.GetLevelOnImport());
        EXPECT_FALSE(again.GetLevelOnRecord());
    }

    // A 1 kHz tone at -20 dBFS peak measures about -23 LUFS: about +7 dB to -16.
    const std::string wav = write_tone_wav(dir.path() + QStringLiteral("/tone.wav"), 3.0, 0.1);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(wav)), 0, 0.0);
    ASSERT_TRUE(TickUntil([&] {
        return dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) == 1 &&
               Gain(FirstClip()) != 0.0 && leveller->GetProgress() < 0.0;
    }));
    EXPECT_NEAR(Gain(FirstClip()), 7.0, 0.2);
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Levelled 1 clip to %1 LUFS.").arg(kMinus + QStringLiteral("16")));
    // The levelling is its own step: undone, the clip stays at 0 dB.
    project->undo();
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);
    EXPECT_EQ(Gain(FirstClip()), 0.0);

    // Asked for, on every clip as none is selected: a quiet clip with one loud
    // sample is held back by it, and the footer says so.
    leveller->setLevelOnImport(false);
    const std::string spiky =
        write_tone_wav(dir.path() + QStringLiteral("/spiky.wav"), 3.0, 0.05, 0.95);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(spiky)), 0, 5.0);
    ASSERT_TRUE(TickUntil([&] {
        return dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) == 2 &&
               !project->GetSession().ReadingAudio();
    }));
    dovren_controller_deselect_all_clips(controller.get());
    project->GetLeveller()->levelClips();
    ASSERT_TRUE(TickUntil([&] { return leveller->GetProgress() < 0.0; }));
    const std::uint64_t second =
        dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), 1);
    EXPECT_NEAR(Gain(FirstClip()), 7.0, 0.2);
    // 0.95 is -0.45 dBFS: it may rise by 0.55 dB only.
    EXPECT_NEAR(Gain(second), -1.0 - 20.0 * std::log10(0.95), 0.01);
    // Two files on one track: the held-back take is named by its file, with how far
    // its peaks kept it under the target.
    const QString said = prompts.last().at(1).toString();
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("Levelled 2 clips to %1 LUFS. ").arg(kMinus + QStringLiteral("16"))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression(
        QStringLiteral(" \\(spiky\\.wav\\) held back [0-9]+\\.[0-9] dB by its peaks\\.$"))))
        << said.toStdString();
    // All of it one step.
    project->undo();
    EXPECT_EQ(Gain(FirstClip()), 0.0);
    EXPECT_EQ(Gain(second), 0.0);
}

}  // namespace
}  // namespace quorvin::marnic::test
