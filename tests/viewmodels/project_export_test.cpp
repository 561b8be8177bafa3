// SPDX-License-Identifier: GPL-3.0-or-later
// Exports started from the view model: loudness targets, JSON chapters and the
// footer's messages.
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <limits>

#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

using Type = PromptMessageType;

TEST_F(ViewModelTest, ANormalisedExportReportsItsLoudness) {
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    const auto handle = [&](std::uint32_t type, double lufs, double dbtp) {
        TolvikAudioEngineUpdatePayload first{}, second{};
        first.number = lufs;
        second.number = dbtp;
        project->HandleEngineUpdate(TolvikAudioEngineUpdate{type, first, second});
    };
    const auto finish = [&] {
        char path[] = "/out/show.mp3";
        char empty[] = "";
        TolvikAudioEngineUpdatePayload first{}, second{};
        first.string = path;
        second.string = empty;
        project->HandleEngineUpdate(
            TolvikAudioEngineUpdate{TOLVIK_UPDATE_EXPORT_FINISHED, first, second});
    };
    constexpr double kSilence = -std::numeric_limits<double>::infinity();
    struct Case {
        double measured_lufs, measured_dbtp, written_lufs, written_dbtp;
        Type type;
        QString text;
    };
    const Case cases[] = {
        {-30.24, -12.06, -16.01, -1.04, Type::TransientInfo,
         QStringLiteral("Project exported to '/out/show.mp3' at \u221216.0 LUFS, \u22121.0 dBTP. "
                        "The mix measured \u221230.2 LUFS, \u221212.1 dBTP before.")},
        {kSilence, kSilence, kSilence, kSilence, Type::Warn,
         QStringLiteral("Project exported to '/out/show.mp3', but it is silent, so its loudness "
                        "could not be normalised.")},
    };
    for (const Case& c : cases) {
        handle(TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED, c.measured_lufs, c.measured_dbtp);
        handle(TOLVIK_UPDATE_EXPORT_LOUDNESS_WRITTEN, c.written_lufs, c.written_dbtp);
        finish();
        EXPECT_EQ(prompts.last().at(0).value<Type>(), c.type);
        EXPECT_EQ(prompts.last().at(1).toString(), c.text);
    }
    // The figures belong to one export: the next one without a target says nothing of them.
    finish();
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Project exported to '/out/show.mp3'."));
}

// The export window starts from the project's last export; a project never
// exported (a new one too) from the last export made anywhere; the footer and
// the alert refuse a file the project plays, and nothing is written.
TEST_F(ViewModelTest, TheExportChoicesStayWithTheProject) {
    Prepare();
    QTemporaryDir folder;
    ExportViewModel& exporter = *project->GetExporter();
    QSignalSpy changed(&exporter, &ExportViewModel::choicesChanged);
    const QUrl show = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Show.morvane")));
    project->saveProjectTo(show, true);
    ASSERT_EQ(exporter.start(QUrl::fromLocalFile(folder.filePath(QStringLiteral("show.wav"))),
                             QStringLiteral("WAV"), 48000, 2, -16, true),
              QString());
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(TickUntil([&] { return exporter.GetProgress() < 0.0; }));
    EXPECT_EQ(exporter.GetChosenFormat(), QStringLiteral("WAV"));
    EXPECT_TRUE(project->hasUnsavedChanges());  // the choices go into its file
    project->saveProjectTo(show, false);

    // A new project starts from the last choices used; the show reopened has its own.
    project->resetProject();
    EXPECT_EQ(exporter.GetChosenSampleRate(), 48000);
    EXPECT_EQ(exporter.GetChosenLoudnessTarget(), -16);
    ASSERT_EQ(exporter.start(QUrl::fromLocalFile(folder.filePath(QStringLiteral("other.mp3"))),
                             QStringLiteral("MP3"), 44100, 1, 0, false),
              QString());
    ASSERT_TRUE(TickUntil([&] { return exporter.GetProgress() < 0.0; }));
    const int before = changed.count();
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_GT(changed.count(), before);
    EXPECT_EQ(exporter.GetChosenFormat(), QStringLiteral("WAV"));
    EXPECT_EQ(exporter.GetChosenSampleRate(), 48000);
    EXPECT_EQ(exporter.GetChosenChannelCount(), 2);
    EXPECT_EQ(exporter.GetChosenLoudnessTarget(), -16);
    EXPECT_TRUE(exporter.GetChosenJsonChapters());
    project->resetProject();
    EXPECT_EQ(exporter.GetChosenFormat(), QStringLiteral("MP3"));
    EXPECT_EQ(exporter.GetChosenChannelCount(), 1);

    // The project file itself is never an export's target.
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    project->loadProjectFrom(show);
    const QByteArray kept = [&] {
        QFile file(show.toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString refused = exporter.start(show, QStringLiteral("WAV"), 44100, 1, 0, false);
    EXPECT_EQ(refused, QStringLiteral("'%1' is audio this project plays; choose another file name")
                           .arg(show.toLocalFile()));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(1).toString(), refused);
    QFile file(show.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
}

// A cancelled export leaves no file behind and says so.
TEST_F(ViewModelTest, ACancelledExportLeavesNoFile) {
    Prepare();
    const std::string wav = write_level_wav(dir.path() + QStringLiteral("/level.wav"), 4410, 0.5);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(wav)), 0, 0.0);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    ASSERT_TRUE(TickUntil(
        [&] { return dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) == 1; }));
    // Half an hour of show: the clip again near its end.
    dovren_controller_add_clip(controller.get(), TrackId(0), wav.c_str(), 0.1, 0.0, 0.1, 1800.0,
                               1800.1);
    project->Update();
    Render(2);
    const QUrl out = QUrl::fromLocalFile(dir.path() + QStringLiteral("/long.mp3"));
    project->GetExporter()->cancel();  // nothing under way: nothing happens
    project->GetExporter()->start(out, QStringLiteral("MP3"), 44100, 2, 0, false);
    ASSERT_TRUE(TickUntil([&] { return project->GetExporter()->GetProgress() >= 0.0; }));
    project->GetExporter()->cancel();
    ASSERT_TRUE(TickUntil([&] { return project->GetExporter()->GetProgress() < 0.0; }));
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Export cancelled; '%1' was not written.").arg(out.toLocalFile()));
    EXPECT_FALSE(QFile::exists(out.toLocalFile()));
}

TEST_F(ViewModelTest, ExportWithATargetAndJsonChaptersThroughTheEngine) {
    Prepare();
    const std::string wav = write_level_wav(dir.path() + QStringLiteral("/level.wav"), 44100, 0.05);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(wav)), 0, 0.0);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    // Loaded completely once the footer's "Importing" text is cleared.
    ASSERT_TRUE(TickUntil([&] {
        return !prompts.isEmpty() && prompts.last().at(1).toString().isEmpty() &&
               dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) == 1;
    }));
    dovren_controller_add_chapter(controller.get(), 0.0);
    dovren_chapter_set_title(controller.get(),
                             dovren_controller_get_chapter_id_at_index(controller.get(), 0),
                             "Intro \"one\"");
    project->Update();
    Render(2);  // the sequence reaches the audio side

    // Not one of the offered targets: refused with a message, nothing starts.
    const QUrl out = QUrl::fromLocalFile(dir.path() + QStringLiteral("/show.wav"));
    project->GetExporter()->start(out, QStringLiteral("WAV"), 44100, 2, -14, false);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.last().at(1).toString(), QStringLiteral("-14 LUFS is not a loudness target."));
    EXPECT_EQ(project->GetExporter()->GetProgress(), -1.0);

    QSignalSpy progress(project->GetExporter(), &ExportViewModel::progressChanged);
    project->GetExporter()->start(out, QStringLiteral("WAV"), 44100, 2, -16, true);
    ASSERT_TRUE(TickUntil([&] {
        return !prompts.isEmpty() &&
               prompts.last().at(1).toString().startsWith(QStringLiteral("Project exported"));
    }));
    // The figures themselves are the engine's (a steady level is mostly below what
    // loudness meters hear); here they reach the footer.
    const QRegularExpression figures(
        QStringLiteral(
            "^Project exported to '%1' at \u2212[0-9]+\\.[0-9] LUFS, \u2212[0-9]+\\.[0-9] "
            "dBTP\\. The mix measured \u2212[0-9]+\\.[0-9] LUFS, \u2212[0-9]+\\.[0-9] "
            "dBTP before\\.$")
            .arg(QRegularExpression::escape(out.toLocalFile())));
    EXPECT_TRUE(figures.match(prompts.last().at(1).toString()).hasMatch())
        << prompts.last().at(1).toString().toStdString();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_GE(progress.count(), 2);
    QFile json(dir.path() + QStringLiteral("/show.chapters.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    EXPECT_TRUE(json.readAll().contains("\"title\": \"Intro \\\"one\\\"\""));
}

}  // namespace
}  // namespace quorvin::marnic::test
