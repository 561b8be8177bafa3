// SPDX-License-Identifier: GPL-3.0-or-later
// Shorten Pauses as its dialog drives it: the mix measured once on opening, the
// preview worked out again for each setting, and the cut one undo step that the
// footer reports.
#include <QSignalSpy>
#include <QUrl>
#include <cmath>
#include <numbers>
#include <vector>

#include "pause_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

TEST(PausePreview, CountsAndSeconds) {
    morvane::session::PausePlan plan;
    const morvane::session::PauseSettings settings;
    EXPECT_EQ(PauseViewModel::PreviewText(plan, settings),
              QStringLiteral("No pauses longer than 1.0 s."));
    plan.pauses.resize(1);
    plan.removed_seconds = 1.04;
    EXPECT_EQ(PauseViewModel::PreviewText(plan, settings),
              QStringLiteral("1 pause, 1.0 s shorter"));
    plan.pauses.resize(23);
    plan.removed_seconds = 41.5;
    EXPECT_EQ(PauseViewModel::PreviewText(plan, settings),
              QStringLiteral("23 pauses, 41.5 s shorter"));
    plan.pauses.resize(829);
    plan.removed_seconds = 3018.66;  // a long show's cuts read in minutes
    EXPECT_EQ(PauseViewModel::PreviewText(plan, settings),
              QStringLiteral("829 pauses, 50 min 18.7 s shorter"));
    plan.removed_seconds = 59.97;
    EXPECT_EQ(PauseViewModel::PreviewText(plan, settings),
              QStringLiteral("829 pauses, 1 min 0.0 s shorter"));
}

class PauseViewModelTest : public ViewModelTest {
protected:
    void SetUp() override { Prepare(); }
};

TEST_F(PauseViewModelTest, TheDialogPreviewsAndCutsInOneStep) {
    // 1 s of tone, 2 s of silence, 1 s of tone: one pause of 2 s.
    std::vector<double> samples(4 * 44100, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i < 44100 || i >= 3 * 44100)
            samples[i] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0);
    }
    const std::string wav = write_mono_wav(dir.path() + QStringLiteral("/show.wav"), samples);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(wav)), 0, 0.0);
    ASSERT_TRUE(TickUntil([&] {
        return dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) == 1 &&
               !project->GetSession().ReadingAudio();
    }));

    PauseViewModel* pauses = project->GetPauses();
    QSignalSpy preview(pauses, &PauseViewModel::previewChanged);
    pauses->measure(false, 0, 0);
    EXPECT_FALSE(pauses->GetCanApply());
    ASSERT_TRUE(TickUntil([&] { return pauses->GetCanApply(); }));
    EXPECT_EQ(pauses->GetPreview(), QStringLiteral("1 pause, 1.5 s shorter"));
    EXPECT_LT(pauses->GetProgress(), 0.0);

    // Each setting plans again at once; the target follows the minimum down.
    pauses->setMinSeconds(3.0);
    EXPECT_EQ(pauses->GetPreview(), QStringLiteral("No pauses longer than 3.0 s."));
    EXPECT_FALSE(pauses->GetCanApply());
    pauses->setMinSeconds(0.4);
    EXPECT_EQ(pauses->GetTargetSeconds(), 0.4);
    EXPECT_EQ(pauses->GetMinText(), QStringLiteral("0.4 s"));
    pauses->setTargetSeconds(0.0);
    pauses->setThresholdDb(-95.0);
    EXPECT_EQ(pauses->GetThresholdText(), QString(QChar(0x2212)) + QStringLiteral("70 dBFS"));
    EXPECT_EQ(pauses->GetPreview(), QStringLiteral("1 pause, 2.0 s shorter"));

    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    ASSERT_TRUE(pauses->apply());
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Shortened 1 pause: the show is 2.0 s shorter."));
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 2u);
    EXPECT_TRUE(project->GetCanUndo());
    EXPECT_TRUE(pauses->GetPreview().isEmpty());
    // Nothing measured since: no second cut.
    EXPECT_FALSE(pauses->apply());
    project->undo();
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);
}

}  // namespace
}  // namespace quorvin::marnic::test
