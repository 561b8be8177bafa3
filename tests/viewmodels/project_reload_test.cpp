// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <bit>

#include "abstract_plugin_instance.h"
#include "c_strings.h"
#include "track_list_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

std::vector<std::uint8_t> state_of(const std::vector<double>& values) {
    std::vector<std::uint8_t> bytes;
    for (const double value : values) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

class ReloadTest : public ViewModelTest {
protected:
    // The tracks area's list, which sends the tracks' gains and slots to the engine.
    void SetUp() override { tracks.SetProject(project.get()); }

    // Imports `path` onto track 0 at `start` through the view model, as a drop
    // would, and waits until all of it is loaded.
    void Import(const std::string& path, double start) {
        QSignalSpy started(project.get(), &ProjectViewModel::importHasStarted);
        QSignalSpy loaded(project.get(), &ProjectViewModel::promptMessageOccurred);
        project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(path)), 0, start);
        ASSERT_TRUE(TickUntil([&] { return started.count() == 1 && Finished(loaded) == 1; }));
    }
    // Files loaded completely: the footer's "Importing" text is cleared each time.
    static int Finished(const QSignalSpy& prompts) {
        int count = 0;
        for (const QList<QVariant>& prompt : prompts)
            count += prompt.at(1).toString().isEmpty() ? 1 : 0;
        return count;
    }
    // Counts every will/did reload pair.
    struct Balance {
        explicit Balance(ProjectViewModel* p)
            : tracks_will(p, &ProjectViewModel::tracksWillReload),
              tracks_did(p, &ProjectViewModel::tracksDidReload),
              clips_will(p, &ProjectViewModel::clipsWillReload),
              clips_did(p, &ProjectViewModel::clipsDidReload),
              chapters_will(p, &ProjectViewModel::chaptersWillReload),
              chapters_did(p, &ProjectViewModel::chaptersDidReload) {}
        bool balanced() const {
            return tracks_will.count() == tracks_did.count() &&
                   clips_will.count() == clips_did.count() &&
                   chapters_will.count() == chapters_did.count() && tracks_will.count() > 0;
        }
        QSignalSpy tracks_will, tracks_did, clips_will, clips_did, chapters_will, chapters_did;
    };

    TrackListViewModel tracks;
};

TEST_F(ReloadTest, ImportedAudioPlaysThroughTheEngine) {
    Prepare();
    Import(write_level_wav(dir.path() + QStringLiteral("/level.wav"), 44100, 0.5), 0.0);
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);
    project->GetTransport()->startPlayback();
    project->Update();  // the new clip's sequence goes to the engine
    EXPECT_NEAR(Render(20), 0.5f, 1e-3f);
}

// Opening a project loads its audio files; the sequence is rebuilt once the last
// one is there, also when one of them cannot be read. An import meanwhile is an
// import, not one of the project's files.
TEST_F(ReloadTest, AnOpenedProjectPlaysOnceItsFilesAreLoaded) {
    Prepare();
    for (int i = 0; i < 3; ++i) {
        Import(write_level_wav(dir.path() + QStringLiteral("/%1.wav").arg(i), 4410, 0.1 * (i + 1)),
               0.2 * i);
    }
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    project->saveProjectTo(show, true);

    Balance balance(project.get());
    QSignalSpy loaded(project.get(), &ProjectViewModel::promptMessageOccurred);
    EXPECT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_TRUE(balance.balanced());
    EXPECT_EQ(project->GetNumberOfPendingBuffers(), 3u);
    QSignalSpy imports(project.get(), &ProjectViewModel::importWillStart);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(write_level_wav(
                                 dir.path() + QStringLiteral("/extra.wav"), 4410, 0.9))),
                             0, 5.0);
    ASSERT_TRUE(TickUntil([&] {
        return project->GetNumberOfPendingBuffers() == 0 && imports.count() == 1 &&
               Finished(loaded) == 4;
    }));
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 4u);
    project->GetTransport()->startPlayback();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.45);
    EXPECT_NEAR(Render(4), 0.3f, 1e-3f);  // the third file, at 0.4 s

    // The same project with one file gone: the others still play.
    QFile::remove(dir.path() + QStringLiteral("/0.wav"));
    QSignalSpy errors(project.get(), &ProjectViewModel::sourceUnreadable);
    project->GetTransport()->stopPlayback();
    loaded.clear();
    EXPECT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    ASSERT_TRUE(TickUntil(
        [&] { return project->GetNumberOfPendingBuffers() == 0 && Finished(loaded) == 2; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), dir.path() + QStringLiteral("/0.wav"));
    EXPECT_EQ(errors.at(0).at(1).toString(),
              QStringLiteral("'0.wav' was not found at '%1'.").arg(dir.path()));
    project->GetTransport()->startPlayback();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.25);
    EXPECT_NEAR(Render(4), 0.2f, 1e-3f);

    // A second open while files are still loading starts from its own files only.
    project->GetTransport()->stopPlayback();
    project->loadProjectFrom(show);
    project->resetProject();
    EXPECT_EQ(project->GetNumberOfPendingBuffers(), 0u);
}

// The guest's take is missing and the host's, of the same length, is chosen for
// it: the user is asked first; only a yes relinks it.
TEST_F(ReloadTest, AFileAnotherTrackPlaysIsAskedAboutFirst) {
    Prepare();
    const QString folder = dir.path() + QStringLiteral("/");
    dovren_controller_add_track(controller.get(), 1);
    dovren_controller_set_track_name(controller.get(), TrackId(0), "Host");
    dovren_controller_set_track_name(controller.get(), TrackId(1), "Guest");
    const std::string host = write_level_wav(folder + QStringLiteral("host-take.wav"), 44100, 0.5);
    const std::string guest = folder.toStdString() + "guest-take.wav";  // never there
    dovren_controller_add_clip(controller.get(), TrackId(0), host.c_str(), 1.0, 0.0, 1.0, 0.0, 1.0);
    dovren_controller_add_clip(controller.get(), TrackId(1), guest.c_str(), 1.0, 0.0, 1.0, 0.0,
                               1.0);

    const auto guest_source = [&] {
        const std::uint64_t clip =
            dovren_controller_get_clip_id_at_index(controller.get(), TrackId(1), 0);
        return q_string_from_owning_c_string(
                   dovren_clip_get_source_audio_id(controller.get(), clip),
                   &dovren_c_string_release)
            .toStdString();
    };
    QSignalSpy asked(project.get(), &ProjectViewModel::locateNeedsConfirmation);
    const QUrl chosen = QUrl::fromLocalFile(QString::fromStdString(host));
    project->locateSource(QString::fromStdString(guest), chosen);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(2).toString(),
              QStringLiteral("'host-take.wav' already plays on Host. Use it for Guest too?"));
    QThread::msleep(100);
    project->Update();
    EXPECT_EQ(guest_source(), guest);
    project->locateSource(QString::fromStdString(guest), chosen, true);
    ASSERT_TRUE(TickUntil([&] { return guest_source() == host; }));
    EXPECT_EQ(asked.count(), 1);
}

// Files that moved are found again: the chosen one and those beside it with the
// names of other missing files, in one undo step; a file too short is refused.
TEST_F(ReloadTest, MovedFilesAreLocatedAgain) {
    Prepare();
    const QString before = dir.path() + QStringLiteral("/");
    const QString moved = dir.path() + QStringLiteral("/moved/");
    QDir().mkpath(moved);
    Import(write_level_wav(before + QStringLiteral("a.wav"), 44100, 0.5), 0.0);
    Import(write_level_wav(before + QStringLiteral("b.wav"), 4410, 0.2), 2.0);
    const QUrl show = QUrl::fromLocalFile(before + QStringLiteral("Show.morvane"));
    project->saveProjectTo(show, true);
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")})
        ASSERT_TRUE(QFile::rename(before + name, moved + name));
    write_level_wav(moved + QStringLiteral("short.wav"), 4410, 0.9);

    QSignalSpy unreadable(project.get(), &ProjectViewModel::sourceUnreadable);
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    ASSERT_TRUE(TickUntil([&] { return unreadable.count() == 2; }));
    // Each says where it was looked for.
    for (const QList<QVariant>& said : unreadable) {
        EXPECT_TRUE(said.at(1).toString().endsWith(
            QStringLiteral("' was not found at '%1'.").arg(dir.path())))
            << said.at(1).toString().toStdString();
    }
    auto sources = [&] {
        QStringList found;
        for (std::uint64_t i = 0; i < 2; ++i) {
            const std::uint64_t clip =
                dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), i);
            found << q_string_from_owning_c_string(
                dovren_clip_get_source_audio_id(controller.get(), clip), &dovren_c_string_release);
        }
        found.sort();
        return found.join(QLatin1Char(' ')).toStdString();
    };
    const std::string old_sources =
        (before + QStringLiteral("a.wav ") + before + QStringLiteral("b.wav")).toStdString();
    ASSERT_EQ(sources(), old_sources);

    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    project->locateSource(before + QStringLiteral("a.wav"),
                          QUrl::fromLocalFile(moved + QStringLiteral("short.wav")));
    ASSERT_TRUE(TickUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.at(0).at(1).toString().toStdString(),
              "'short.wav' holds 0.1 s of audio, but the clips of 'a.wav' need 1.0 s.");
    EXPECT_EQ(sources(), old_sources);
    EXPECT_FALSE(project->GetCanUndo());

    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    project->locateSource(before + QStringLiteral("a.wav"),
                          QUrl::fromLocalFile(moved + QStringLiteral("a.wav")));
    ASSERT_TRUE(TickUntil([&] { return project->GetCanUndo(); }));
    // Once both files have loaded to their ends, the footer still says what happened.
    QThread::msleep(200);
    project->Update();
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("'a.wav' and one more missing file now play from '%1'.")
                  .arg(dir.path() + QStringLiteral("/moved")))
        << prompts.last().at(1).toString().toStdString();
    const std::string new_sources =
        (moved + QStringLiteral("a.wav ") + moved + QStringLiteral("b.wav")).toStdString();
    EXPECT_EQ(sources(), new_sources);
    EXPECT_TRUE(project->hasUnsavedChanges());
    project->GetTransport()->startPlayback();
    project->Update();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.5);
    EXPECT_NEAR(Render(4), 0.5f, 1e-3f);
    project->GetTransport()->stopPlayback();

    project->undo();
    EXPECT_EQ(sources(), old_sources);
    project->redo();
    EXPECT_EQ(sources(), new_sources);
    project->saveProjectTo(show, false);
    QFile saved(show.toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains((moved + QStringLiteral("b.wav")).toUtf8()));
    EXPECT_FALSE(text.contains((before + QStringLiteral("a.wav")).toUtf8()));
}

// Undo moves tracks back to their strips: the engine hears of it from the
// project, whether or not a track list is shown.
TEST_F(ViewModelTest, UndoSendsTheTracksChannelsWithoutATrackList) {
    Prepare();
    const std::string wav = write_level_wav(dir.path() + QStringLiteral("/level.wav"), 44100, 0.5);
    project->importAudioFile(QUrl::fromLocalFile(QString::fromStdString(wav)), 0, 0.0);
    project->GetTransport()->startPlayback();
    // Heard once loaded.
    ASSERT_TRUE(TickUntil([&] {
        tolvik_audio_engine_set_playhead_position(engine.get(), 0.5);
        return Render(4) > 0.4f;
    }));
    // The take's track muted, and a track added above it: the take's track plays
    // on the second strip, the new one's gain on the first.
    dovren_track_toggle_mute(controller.get(), TrackId(0));
    dovren_controller_add_track(controller.get(), 0);
    project->GetEngineSync().SendTrackChannels();
    project->Update();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.5);
    EXPECT_NEAR(Render(4), 0.0f, 1e-3f);
    // Undone, the muted track is back on the first strip, and stays unheard.
    project->undo();
    project->Update();
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.5);
    EXPECT_NEAR(Render(4), 0.0f, 1e-3f);
    project->GetTransport()->stopPlayback();
}

TEST_F(ReloadTest, ASavedBuiltInGainIsMountedAgainAndHeard) {
    Prepare();
    Import(write_level_wav(dir.path() + QStringLiteral("/level.wav"), 44100, 0.5), 0.0);
    const QString gain_id = QStringLiteral("MorvaneFX:Gain");
    project->loadPlugin(gain_id, -1, 0);  // the master strip
    const std::uint64_t slot = dovren_controller_get_plugin_slot_id(controller.get(), -1, 0);
    AbstractPluginInstance* gain = loader.GetLoadedPlugin(slot);
    ASSERT_NE(gain, nullptr);
    gain->SetPluginState(state_of({-6.0, -1.0}));
    dovren_controller_set_plugin_state(controller.get(), slot, gain->GetPluginState().data(),
                                       gain->GetPluginState().size());
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    project->saveProjectTo(show, true);

    project->resetProject();
    EXPECT_EQ(project->GetMasterSlots()->GetFxSlotReadyList(),
              (QList<bool>{false, false, false, false}));
    Balance balance(project.get());
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_TRUE(balance.balanced());
    EXPECT_EQ(project->GetMasterSlots()->GetFxSlotReadyList(),
              (QList<bool>{true, false, false, false}));
    EXPECT_EQ(project->GetMasterSlots()->GetFxSlotNameList().at(0), QStringLiteral("Gain"));
    QSignalSpy loaded(project.get(), &ProjectViewModel::promptMessageOccurred);
    ASSERT_TRUE(TickUntil(
        [&] { return project->GetNumberOfPendingBuffers() == 0 && Finished(loaded) == 1; }));
    project->GetTransport()->startPlayback();
    Render(4);  // the mounting reaches the audio thread
    tolvik_audio_engine_set_playhead_position(engine.get(), 0.1);
    EXPECT_NEAR(Render(10), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 2e-3f);

    // The same project where the effect is unknown: the slot stays empty, the rest
    // of the project opens.
    QFile file(show.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    file.close();
    json.replace(gain_id.toUtf8(), "Nobody:Unknown");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    file.close();
    Balance unknown(project.get());
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_TRUE(unknown.balanced());
    EXPECT_EQ(project->GetMasterSlots()->GetFxSlotReadyList(),
              (QList<bool>{false, false, false, false}));
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);
}

}  // namespace
}  // namespace quorvin::marnic::test
