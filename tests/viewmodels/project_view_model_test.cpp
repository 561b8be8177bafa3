// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <thread>

#include "abstract_plugin_instance.h"
#include "app_files.h"
#include "preferences_view_model.h"
#include "recent_file_list_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

using Type = PromptMessageType;

TEST_F(ViewModelTest, RecordingNamesItsTakesAndARefusedStartSaysWhy) {
    QSignalSpy will(project->GetTransport(), &TransportViewModel::recordingWillStart);
    QSignalSpy did(project->GetTransport(), &TransportViewModel::recordingDidStart);
    QSignalSpy refusals(project.get(), &ProjectViewModel::promptMessageOccurred);
    // No device yet, then a device but no armed track: nothing starts, the footer
    // says why.
    project->GetTransport()->startRecording();
    Prepare();
    // Arming a track that does not exist disarms every other.
    dovren_controller_arm_track_for_recording(controller.get(), TrackId(0) + 1000);
    ASSERT_EQ(dovren_controller_index_of_armed_track(controller.get()), -1);
    project->GetTransport()->startRecording();
    EXPECT_EQ(will.count() + did.count(), 0);
    ASSERT_EQ(refusals.count(), 2);
    for (const QList<QVariant>& refusal : refusals)
        EXPECT_EQ(refusal.at(0).value<Type>(), Type::Warn);
    EXPECT_EQ(refusals.at(0).at(1).toString(), QString::fromUtf8(kNoAudioDeviceMessage));
    EXPECT_EQ(refusals.at(1).at(1).toString(),
              QStringLiteral("Recording needs an armed track: arm one with its record button."));
    dovren_controller_arm_track_for_recording(controller.get(), TrackId(0));

    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    TransportViewModel& transport = *project->GetTransport();
    ASSERT_FALSE(transport.GetPlayheadFollowModeOn());
    for (int take = 0; take < 2; ++take) {
        transport.startRecording();
        ASSERT_EQ(did.count(), take + 1);
        EXPECT_TRUE(project->GetIsRecording());
        // Follow mode off or not, the view keeps a take's playhead in sight.
        ASSERT_TRUE(TickUntil([&] { return transport.KeepsPlayheadInView(); }));
        transport.startPlayback();
        Render(20, 0.25f);
        project->Update();
        transport.stopRecording();
        // The transport stops with the take, the playhead at its end: the next take
        // starts where this one ended.
        EXPECT_FALSE(transport.IsPlaying());
        const std::uint64_t last = dovren_controller_get_clip_id_at_index(
            controller.get(), TrackId(0),
            dovren_controller_get_number_of_clips(controller.get(), TrackId(0)) - 1);
        EXPECT_EQ(transport.GetPlayheadPositionInSeconds(),
                  dovren_clip_get_track_region(controller.get(), last).to);
        Render(20, 0.25f);
        project->Update();
        EXPECT_EQ(transport.GetPlayheadPositionInSeconds(),
                  dovren_clip_get_track_region(controller.get(), last).to);
        ASSERT_TRUE(TickUntil([&] { return prompts.count() == take + 1; }));
        EXPECT_TRUE(
            prompts.last().at(1).toString().startsWith(QStringLiteral("Recording saved to '")));
    }
    ASSERT_TRUE(TickUntil([&] { return !transport.KeepsPlayheadInView(); }));
    // The encoder writes the files on its own thread.
    QStringList files;
    ASSERT_TRUE(TickUntil([&] {
        files = QDir(recordings_folder_path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
        return files.size() == 2;
    }));
    // "Recording-yyyyMMdd-hhmmss-N-track-P.wav": the counter keeps takes of one second
    // apart (every start counts, also the refused one above), the track's position
    // the takes of one recording.
    const QRegularExpression name(QStringLiteral("^Recording-\\d{8}-\\d{6}-(\\d+)-track-1\\.wav$"));
    std::vector<int> counters;
    for (const QString& file : files) {
        const auto match = name.match(file);
        ASSERT_TRUE(match.hasMatch()) << file.toStdString();
        counters.push_back(match.captured(1).toInt());
    }
    std::sort(counters.begin(), counters.end());
    EXPECT_GE(counters[0], 2);
    EXPECT_EQ(counters[1], counters[0] + 1);
    // Each take became a clip, one undo step each.
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 2u);
    EXPECT_TRUE(project->GetCanUndo());
}

// A take whose input stays silent is said while recording, once, and the
// warning ends when a signal arrives.
TEST_F(ViewModelTest, ASilentInputWhileRecordingIsSaid) {
    Prepare();
    dovren_controller_set_track_name(controller.get(), TrackId(0), "Host");
    project->SetSilentInputWarningDelay(100);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    QSignalSpy silent(project->GetTransport(), &TransportViewModel::inputSilentChanged);
    // Not recording: silence is nobody's business.
    Render(20);
    project->Update();
    QThread::msleep(150);
    project->Update();
    EXPECT_FALSE(project->GetTransport()->IsInputSilent());

    project->GetTransport()->startRecording();
    ASSERT_TRUE(project->GetIsRecording());
    ASSERT_TRUE(TickUntil([&] {
        Render(2);
        return project->GetTransport()->IsInputSilent();
    }));
    EXPECT_EQ(prompts.last().at(0).value<Type>(), Type::Warn);
    EXPECT_EQ(prompts.last().at(1).toString(), QStringLiteral("No signal on Host's input"));
    const int said = prompts.count();
    QThread::msleep(150);
    Render(2);
    project->Update();
    EXPECT_EQ(prompts.count(), said);  // once

    Render(20, 0.1f);  // -20 dBFS arrives
    project->Update();
    EXPECT_FALSE(project->GetTransport()->IsInputSilent());
    EXPECT_EQ(silent.count(), 2);
    project->GetTransport()->stopRecording();
}

// With two armed tracks, an input the device lacks is said when the takes start, and
// the silence warning names the track whose own input is silent.
TEST_F(ViewModelTest, EachArmedTracksInputIsWatchedOnItsOwn) {
    Prepare();
    dovren_controller_set_track_name(controller.get(), TrackId(0), "Host");
    dovren_controller_add_track(controller.get(), 1);
    const std::uint64_t guest = dovren_controller_get_track_id_at_index(controller.get(), 1);
    dovren_controller_set_track_name(controller.get(), guest, "Guest");
    const std::uint16_t sixth = 5;
    ASSERT_TRUE(dovren_track_set_input_channels(controller.get(), guest, &sixth, 1));
    dovren_track_set_armed_for_recording(controller.get(), guest, true);
    project->SetSilentInputWarningDelay(100);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);

    project->GetTransport()->startRecording();
    ASSERT_TRUE(project->GetIsRecording());
    ASSERT_GE(prompts.count(), 1);
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Input 6 is not on this device: Guest records silence."));
    // The host speaks; the guest's take stays silent.
    ASSERT_TRUE(TickUntil([&] {
        Render(2, 0.1f);
        return project->GetTransport()->IsInputSilent();
    }));
    EXPECT_EQ(prompts.last().at(1).toString(), QStringLiteral("No signal on Guest's input"));
    EXPECT_EQ(project->GetTransport()->GetSilentTrackIds(), QList<int>{static_cast<int>(guest)});
    project->GetTransport()->stopRecording();
    ASSERT_TRUE(TickUntil([&] {
        return prompts.last().at(1).toString().startsWith(
            QStringLiteral("2 recordings saved to '"));
    }));
}

// A chosen recordings folder is kept and takes go there; one that cannot be
// written to is refused with a message.
TEST_F(ViewModelTest, TheRecordingsFolderCanBeChosenWhenWritable) {
    PreferencesViewModel preferences;
    preferences.setProperty("project", QVariant::fromValue(project.get()));
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    QSignalSpy changed(&preferences, &PreferencesViewModel::recordingDirectoryChanged);
    const QString before = preferences.GetRecordingDirectory();
    const QString chosen = dir.path() + QStringLiteral("/takes");
    QDir().mkpath(chosen);
    EXPECT_TRUE(preferences.setRecordingDirectory(QUrl::fromLocalFile(chosen)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(preferences.GetRecordingDirectory(), chosen + QLatin1Char('/'));
    EXPECT_EQ(recordings_folder_path(), chosen + QLatin1Char('/'));  // kept

    // (Permissions do not stop the root user the tests may run as: a file in the
    // way stops everyone.)
    const QString file = dir.path() + QStringLiteral("/a-file");
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString& refused :
         {file, dir.path() + QStringLiteral("/none"), file + QStringLiteral("/below")}) {
        EXPECT_FALSE(preferences.setRecordingDirectory(QUrl::fromLocalFile(refused)));
        EXPECT_EQ(errors.last().at(1).toString(),
                  QStringLiteral("Recordings cannot be written to '%1'. They stay in '%2/'.")
                      .arg(refused, chosen));
    }
    EXPECT_EQ(preferences.GetRecordingDirectory(), chosen + QLatin1Char('/'));
    EXPECT_TRUE(set_recordings_folder(QString()));
    EXPECT_EQ(preferences.GetRecordingDirectory(), before);
}

// A file that cannot be read is listed as missing until it is read, and
// opening another project starts the list afresh.
TEST_F(ViewModelTest, FilesThatCannotBeReadAreListedAsMissing) {
    QSignalSpy changed(project.get(), &ProjectViewModel::missingSourcesChanged);
    const QString gone = dir.path() + QStringLiteral("/gone.wav");
    project->importAudioFile(QUrl::fromLocalFile(gone), 0, 0.0);
    ASSERT_TRUE(TickUntil([&] { return !project->GetMissingSources().isEmpty(); }));
    EXPECT_EQ(project->GetMissingSources(), QStringList{gone});
    EXPECT_EQ(changed.count(), 1);
    project->resetProject();
    EXPECT_TRUE(project->GetMissingSources().isEmpty());
}

// The device reports its latencies on its own thread: the window hears of them
// on the main thread's tick, once.
TEST_F(ViewModelTest, DeviceLatenciesReachTheWindowOnTheTick) {
    QSignalSpy input(project.get(), &ProjectViewModel::inputLatencyInSamplesChanged);
    QSignalSpy output(project.get(), &ProjectViewModel::outputLatencyInSamplesChanged);
    std::thread device([this] { project->SetDeviceLatencies(256, 512); });
    device.join();
    EXPECT_EQ(input.count() + output.count(), 0);
    project->Update();
    EXPECT_EQ(project->GetInputLatencyInSamples(), 256);
    EXPECT_EQ(project->GetOutputLatencyInSamples(), 512);
    project->Update();
    EXPECT_EQ(input.count(), 1);
    EXPECT_EQ(output.count(), 1);
}

TEST_F(ViewModelTest, TheFooterWarnsWhileNoAudioDeviceIsOpen) {
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    // The first tick tells a window started without a device, once.
    project->Update();
    project->Update();
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts.at(0).at(0).value<Type>(), Type::Warn);
    EXPECT_EQ(prompts.at(0).at(1).toString(), QString::fromUtf8(kNoAudioDeviceMessage));
    // A device chosen later clears the footer; losing it warns again.
    project->SetAudioDeviceOpen(true);
    project->Update();
    ASSERT_EQ(prompts.count(), 2);
    EXPECT_EQ(prompts.at(1).at(0).value<Type>(), Type::Info);
    EXPECT_TRUE(prompts.at(1).at(1).toString().isEmpty());
    project->SetAudioDeviceOpen(false);
    project->Update();
    ASSERT_EQ(prompts.count(), 3);
    EXPECT_EQ(prompts.at(2).at(1).toString(), QString::fromUtf8(kNoAudioDeviceMessage));
}

TEST_F(ViewModelTest, MetersShowSilenceWithoutADeviceAndStayQuietAtRest) {
    MetersViewModel* meters = project->GetMeters();
    QSignalSpy master(meters, &MetersViewModel::masterOutputLevelLeftPeakChanged);
    QSignalSpy input(meters, &MetersViewModel::inputLevelLeftPeakChanged);
    QSignalSpy tracks(project.get(), &ProjectViewModel::trackOutputChannelsLevelChanged);
    // Without a device the engine answers 0 dB; the meters must not read full scale.
    for (int tick = 0; tick < 3; ++tick)
        project->Update();
    EXPECT_EQ(meters->property("masterOutputLevelLeftPeak").toFloat(), 0.0f);
    EXPECT_EQ(meters->property("inputLevelLeftPeak").toFloat(), 0.0f);
    EXPECT_EQ(master.count() + input.count() + tracks.count(), 0);

    // Silence through a device leaves them at rest too; sound moves them.
    Prepare();
    Render(8);
    for (int tick = 0; tick < 3; ++tick)
        project->Update();
    EXPECT_EQ(master.count() + input.count() + tracks.count(), 0);
    Render(8, 0.5f);
    project->Update();
    EXPECT_EQ(input.count(), 1);
    EXPECT_GT(meters->property("inputLevelLeftPeak").toFloat(), 0.5f);

    // At the application's pace, the ticks between two refreshes leave the
    // meters alone however the levels move.
    project->SetMeterRefreshInterval(200);
    project->Update();  // the first refresh at this pace
    const int refreshed = input.count();
    for (int tick = 0; tick < 5; ++tick) {
        Render(2, tick % 2 == 0 ? 0.1f : 0.9f);
        project->Update();
    }
    EXPECT_EQ(input.count(), refreshed);
    QThread::msleep(220);
    Render(2, 0.05f);
    project->Update();
    EXPECT_EQ(input.count(), refreshed + 1);
}

// A file that cannot be opened says why and leaves the open project untouched:
// nothing reloads, nothing is decoded again.
TEST_F(ViewModelTest, ADamagedProjectLeavesTheOpenOneAsItIs) {
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    dovren_controller_add_track(controller.get(), 1);
    project->saveProjectTo(show, true);
    const QString empty = dir.path() + QStringLiteral("/empty.morvane");
    QFile(empty).open(QIODevice::WriteOnly);
    QSignalSpy reloads(project.get(), &ProjectViewModel::tracksWillReload);
    QSignalSpy failed(project.get(), &ProjectViewModel::projectFilePathFailed);
    EXPECT_EQ(project->loadProjectFrom(QUrl::fromLocalFile(empty)),
              ProjectFileIOState::FileCorrupted);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_FALSE(project->lastOpenError().isEmpty());
    EXPECT_EQ(project->GetProjectLoadPath(), show);
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), 2u);
    EXPECT_FALSE(project->hasUnsavedChanges());

    EXPECT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_TRUE(project->lastOpenError().isEmpty());
}

TEST_F(ViewModelTest, SaveLoadResetAndAutosave) {
    const QString never_saved = project->GetAutoSavePath();
    EXPECT_TRUE(
        never_saved.endsWith(QStringLiteral("/Auto Saves/Untitled Project.morvane.autosave")));
    // The fixture's setup is a change: written once, then not again until the next.
    project->PerformAutoSave();
    project->WaitForAutoSave();
    ASSERT_TRUE(QFile::exists(never_saved));
    QFile::remove(never_saved);
    project->PerformAutoSave();
    project->WaitForAutoSave();
    EXPECT_FALSE(QFile::exists(never_saved));
    dovren_controller_add_track(controller.get(), 0);
    project->PerformAutoSave();
    project->WaitForAutoSave();
    EXPECT_TRUE(QFile::exists(never_saved));

    QSignalSpy updated(project.get(), &ProjectViewModel::projectFilePathUpdated);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    project->saveProjectTo(show, true);
    EXPECT_EQ(project->GetProjectLoadPath(), show);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).toString(), show.toLocalFile());
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Project saved to '%1'.").arg(show.toLocalFile()));
    EXPECT_FALSE(QFile::exists(never_saved));  // a successful save removes the autosave
    EXPECT_FALSE(project->hasUnsavedChanges());
    // The window's title marks unsaved changes, within half a second of them.
    QSignalSpy unsaved(project.get(), &ProjectViewModel::unsavedChanged);
    project->Update();
    EXPECT_FALSE(project->IsUnsaved());

    // A saved project autosaves beside itself, hidden.
    EXPECT_EQ(project->GetAutoSavePath(), dir.path() + QStringLiteral("/.Show.morvane.autosave"));
    dovren_controller_add_track(controller.get(), 0);
    EXPECT_TRUE(project->hasUnsavedChanges());
    QThread::msleep(520);
    project->Update();
    EXPECT_TRUE(project->IsUnsaved());
    EXPECT_EQ(unsaved.count(), 1);
    project->PerformAutoSave();
    project->WaitForAutoSave();
    EXPECT_TRUE(QFile::exists(project->GetAutoSavePath()));

    // "Save a copy": the load path stays, the autosave still goes.
    const QUrl copy = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Copy.morvane"));
    project->saveProjectTo(copy, false);
    EXPECT_EQ(project->GetProjectLoadPath(), show);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_FALSE(QFile::exists(project->GetAutoSavePath()));

    QSignalSpy failed(project.get(), &ProjectViewModel::projectFilePathFailed);
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    QDir(dir.path())
        .mkdir(QStringLiteral("folder.morvane"));  // a folder cannot be written as a file
    project->saveProjectTo(QUrl::fromLocalFile(dir.path() + QStringLiteral("/folder.morvane")),
                           true);
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Save Project Error"));

    project->resetProject();
    EXPECT_TRUE(project->GetProjectLoadPath().isEmpty());
    project->setMasterGain(0.1);
    EXPECT_EQ(project->loadProjectFrom(copy), ProjectFileIOState::Success);
    // The engine plays the opened project's master gain.
    EXPECT_NE(dovren_project_get_master_gain(controller.get()), 0.1);
    EXPECT_FLOAT_EQ(tolvik_audio_engine_get_master_output_gain(engine.get()),
                    static_cast<float>(dovren_project_get_master_gain(controller.get())));
    EXPECT_EQ(project->GetProjectLoadPath(), copy);
    QFile corrupt(dir.path() + QStringLiteral("/corrupt.morvane"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("{ not a project");
    corrupt.close();
    EXPECT_EQ(project->loadProjectFrom(QUrl::fromLocalFile(corrupt.fileName())),
              ProjectFileIOState::FileCorrupted);
    EXPECT_EQ(project->GetProjectLoadPath(), copy);  // the previous path stays
    EXPECT_EQ(failed.count(), 2);
}

// After a crash the autosave holds the only copy of the last changes: it is offered
// back when the project opens, recovered as unsaved changes of that project,
// discarded on request, and kept when it cannot be read.
TEST_F(ViewModelTest, AutosavedWorkIsOfferedBackAfterACrash) {
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    project->saveProjectTo(show, true);
    const auto saved_tracks = dovren_controller_get_number_of_tracks(controller.get());
    const QString autosave = project->GetAutoSavePath();
    // The changes autosaved, then the application dies: the autosave is newer.
    const auto autosave_change = [&] {
        dovren_controller_add_track(controller.get(), 0);
        project->PerformAutoSave();
        project->WaitForAutoSave();
        QFile file(show.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime);
    };
    QSignalSpy found(project.get(), &ProjectViewModel::unsavedWorkFound);
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);

    autosave_change();
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("Recover Unsaved Work"));
    EXPECT_TRUE(found.at(0).at(1).toString().contains(QStringLiteral("\"Show\"")));
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), saved_tracks);
    project->cleanupAutoSave();  // an open dialog's file is not for the taking
    EXPECT_TRUE(QFile::exists(autosave));
    // Nor for writing over: a change while the question is open (the window sets
    // its zoom, say) is not autosaved over the work it offers back.
    dovren_controller_set_master_gain(controller.get(), 0.5);
    project->PerformAutoSave();
    project->WaitForAutoSave();
    project->recoverUnsavedWork();
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), saved_tracks + 1);
    EXPECT_EQ(project->GetProjectLoadPath(), show);
    EXPECT_TRUE(project->hasUnsavedChanges());
    project->saveProjectTo(show, false);  // "Save" writes the real project
    EXPECT_FALSE(QFile::exists(autosave));
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), saved_tracks + 1);
    EXPECT_EQ(found.count(), 1);  // nothing left to offer

    autosave_change();
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    ASSERT_EQ(found.count(), 2);
    project->discardUnsavedWork();
    EXPECT_FALSE(QFile::exists(autosave));
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), saved_tracks + 1);

    // An autosave that holds just the saved project is removed, not offered.
    ASSERT_TRUE(QFile::copy(show.toLocalFile(), autosave));
    {
        QFile copy(autosave);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        copy.setFileTime(QDateTime::currentDateTime().addSecs(60),
                         QFileDevice::FileModificationTime);
    }
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    EXPECT_EQ(found.count(), 2);
    EXPECT_FALSE(QFile::exists(autosave));

    // An autosave that cannot be read is reported and kept.
    autosave_change();
    QFile damaged(autosave);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{ half a project");
    damaged.close();
    ASSERT_EQ(project->loadProjectFrom(show), ProjectFileIOState::Success);
    ASSERT_EQ(found.count(), 3);
    project->recoverUnsavedWork();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(1).toString().contains(QStringLiteral("could not be read")));
    EXPECT_TRUE(QFile::exists(autosave));
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), saved_tracks + 1);
    EXPECT_EQ(project->GetProjectLoadPath(), show);
    QFile::remove(autosave);

    // The never-saved project's autosave is offered at start and stays untitled.
    project->resetProject();
    dovren_controller_add_track(controller.get(), 0);
    const auto untitled_tracks = dovren_controller_get_number_of_tracks(controller.get());
    project->PerformAutoSave();
    project->WaitForAutoSave();
    project->resetProject();  // the next start
    project->checkForUnsavedWork();
    ASSERT_EQ(found.count(), 4);
    EXPECT_TRUE(found.at(3).at(1).toString().contains(QStringLiteral("Untitled Project")));
    project->recoverUnsavedWork();
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), untitled_tracks);
    EXPECT_TRUE(project->GetProjectLoadPath().isEmpty());
    EXPECT_TRUE(project->hasUnsavedChanges());
}

// A plain start offers the work a crash left: the never-saved project's first,
// then each recent project's whose autosave is newer than it; recovering one
// opens that project with its work, discarding one removes it and offers the next.
TEST_F(ViewModelTest, APlainStartOffersTheWorkOfRecentProjects) {
    QTemporaryDir folder;
    RecentFileListViewModel recent;
    recent.SetProject(project.get());
    const auto saved_with_work = [&](const QString& name, int tracks_added) {
        const QUrl show = QUrl::fromLocalFile(folder.filePath(name + QStringLiteral(".morvane")));
        project->resetProject();
        project->saveProjectTo(show, true);
        recent.insertOrUpdate(show.toLocalFile());
        for (int i = 0; i < tracks_added; ++i)
            dovren_controller_add_track(controller.get(), 0);
        project->PerformAutoSave();
        project->WaitForAutoSave();
        QFile file(show.toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime);
        return show;
    };
    const QUrl older = saved_with_work(QStringLiteral("Older"), 1);
    const QUrl newer = saved_with_work(QStringLiteral("Newer"), 2);
    const QUrl clean = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Clean.morvane")));
    project->resetProject();
    project->saveProjectTo(clean, true);
    recent.insertOrUpdate(clean.toLocalFile());
    project->resetProject();  // the next start: an empty untitled project

    QSignalSpy found(project.get(), &ProjectViewModel::unsavedWorkFound);
    project->offerUnsavedWorkAtStart();
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("Recover Unsaved Work"));
    EXPECT_TRUE(found.at(0).at(1).toString().startsWith(
        QStringLiteral("\"Newer\" has changes that were autosaved at ")))
        << found.at(0).at(1).toString().toStdString();
    // Discarded: gone, and the next is offered.
    project->discardUnsavedWork();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(
        morvane::session::AutoSavePathBeside(newer.toLocalFile().toStdString()))));
    ASSERT_EQ(found.count(), 2);
    EXPECT_TRUE(found.at(1).at(1).toString().startsWith(QStringLiteral("\"Older\"")));
    // Recovered: the project opens with it, unsaved, asked once.
    project->recoverUnsavedWork();
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(project->GetProjectLoadPath(), older);
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), 2u);
    EXPECT_TRUE(project->hasUnsavedChanges());
    // Nothing left: the next start says nothing.
    project->discardUnsavedWork();
    project->saveProjectTo(older, false);
    project->resetProject();
    project->offerUnsavedWorkAtStart();
    EXPECT_EQ(found.count(), 2);
}

// A plug-in whose settings changed makes the project unsaved, and saving stores
// its state in the project.
class ChangedInstance final : public AbstractPluginInstance {
public:
    std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override {
        return nullptr;
    }
    std::vector<uint8_t> GetPluginState() const override { return {1, 2, 3}; }
    void SetPluginState(const std::vector<uint8_t>&) override {}
    bool HasPluginStateChanged() const override { return changed; }
    void ResetPluginStateChangeFlag() override { changed = false; }
    bool IsShowingEditor() override { return false; }
    void ShowEditor() override {}
    void CloseEditor() override {}
    void Prepare(double, int, int) override {}
    void Process(float*, int, int) override {}
    void Reset() override {}
    void Release() override {}
    bool changed = true;
};

TEST_F(ViewModelTest, APluginStateChangeIsAnUnsavedChange) {
    const QUrl show = QUrl::fromLocalFile(dir.path() + QStringLiteral("/Show.morvane"));
    project->saveProjectTo(show, true);
    std::uint64_t slot = ~std::uint64_t{0};
    std::uint64_t replaced = slot;
    const std::uint8_t none = 0;
    dovren_controller_mount_plugin(controller.get(), -1, 0, "test:changed", "Changed", &none, 0,
                                   &slot, &replaced);
    project->saveProjectTo(show, true);
    EXPECT_FALSE(project->hasUnsavedChanges());

    auto instance = std::make_shared<ChangedInstance>();
    loader.LoadPlugin(slot, instance);
    EXPECT_TRUE(project->hasUnsavedChanges());
    project->saveProjectTo(show, true);
    EXPECT_FALSE(instance->changed);
    EXPECT_EQ(dovren_controller_get_plugin_state_size(controller.get(), slot), 3);
    EXPECT_FALSE(project->hasUnsavedChanges());
    loader.UnloadAllPlugins();
}

TEST_F(ViewModelTest, EngineNotificationsBecomeMessages) {
    QSignalSpy errors(project.get(), &ProjectViewModel::errorMessageOccurred);
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    const auto handle = [&](std::uint32_t type, TolvikAudioEngineUpdatePayload first,
                            TolvikAudioEngineUpdatePayload second) {
        project->HandleEngineUpdate(TolvikAudioEngineUpdate{type, first, second});
    };
    char path[] = "/out/show.mp3";
    char empty[] = "";
    char error[] = "disk full";
    TolvikAudioEngineUpdatePayload total{};
    total.number = 10.0;
    TolvikAudioEngineUpdatePayload done{};
    done.number = 12.0;
    handle(TOLVIK_UPDATE_EXPORT_PROGRESS, total, done);
    EXPECT_EQ(project->GetExporter()->GetProgress(), 1.0);

    struct Case {
        char* path;
        char* error;
        bool is_error;
        QString text;
    };
    const std::vector<Case> finishes = {
        {path, empty, false, QStringLiteral("Project exported to '/out/show.mp3'.")},
        {empty, empty, false, QStringLiteral("Export cancelled.")},
        {path, error, true, QStringLiteral("Failed to Export to \"/out/show.mp3\": disk full")},
    };
    for (const Case& c : finishes) {
        TolvikAudioEngineUpdatePayload first{};
        first.string = c.path;
        TolvikAudioEngineUpdatePayload second{};
        second.string = c.error;
        handle(TOLVIK_UPDATE_EXPORT_FINISHED, first, second);
        EXPECT_EQ(project->GetExporter()->GetProgress(), -1.0);
        if (c.is_error) {
            EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("Project Export Failed"));
            EXPECT_EQ(errors.last().at(1).toString(), c.text);
        } else {
            EXPECT_EQ(prompts.last().at(1).toString(), c.text);
        }
    }

    TolvikAudioEngineUpdatePayload seconds{};
    seconds.number = 2.5;
    TolvikAudioEngineUpdatePayload take{};
    take.string = path;
    handle(TOLVIK_UPDATE_RECORDING_FRAMES_LOST, seconds, take);
    EXPECT_EQ(prompts.last().at(0).value<PromptMessageType>(), Type::Warn);
    EXPECT_EQ(prompts.last().at(1).toString(),
              QStringLiteral("Recording lost 2.5 s of audio: the disk was too slow."));

    // Files that cannot be read, through the real engine: one that is gone says
    // where it was looked for, one that is there says why it cannot be read.
    project->importAudioFile(QUrl::fromLocalFile(dir.path() + QStringLiteral("/gone.wav")), 0, 0.0);
    ASSERT_TRUE(TickUntil([&] { return errors.count() == 2; }));
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("Audio File Not Found"));
    EXPECT_EQ(errors.last().at(1).toString(),
              QStringLiteral("'gone.wav' was not found at '%1'.").arg(dir.path()));
    QFile broken(dir.path() + QStringLiteral("/broken.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF not really");
    broken.close();
    project->importAudioFile(QUrl::fromLocalFile(broken.fileName()), 0, 0.0);
    ASSERT_TRUE(TickUntil([&] { return errors.count() == 3; }));
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("File Import Failed"));
    EXPECT_TRUE(errors.last().at(1).toString().startsWith(
        QStringLiteral("Failed to import \"%1\": ").arg(broken.fileName())));
}

}  // namespace
}  // namespace quorvin::marnic::test
