// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

#include "audio_plugin_list_view_model.h"
#include "chapter_list_view_model.h"
#include "chapter_view_model.h"
#include "clip_list_view_model.h"
#include "clip_view_model.h"
#include "recent_file_list_view_model.h"
#include "track_list_view_model.h"
#include "track_view_model.h"
#include "view_model_fixture.h"
#include "visible_clip_filter.h"

namespace quorvin::marnic::test {
namespace {

using Tester = QAbstractItemModelTester;

// Fixture for the list models: each test starts from a prepared project with at least three
// tracks, and a fatal model tester watches the track list, so any inconsistent model signal or
// index fails the test at once.
class ListTest : public ViewModelTest {
protected:
    void SetUp() override {
        Prepare();
        tracks.SetProject(project.get());
        // Tracks are appended at the end until there are three; if the project already has some,
        // fewer are added.
        while (tracks.GetNumberOfTracks() < 3)
            tracks.addTrack(tracks.GetNumberOfTracks());
    }
    // A clip of `seconds` on track `index`, straight into the model.
    void AddClip(std::uint64_t index, double start, double seconds) {
        // Adds the clip straight through the controller, with no view model involved; the last two
        // values are its place on the track, from `start` to `start + seconds`, as
        // dovren_clip_get_track_region later reads back.
        dovren_controller_add_clip(controller.get(), TrackId(index), "/audio/a.wav", 100.0, 0.0,
                                   seconds, start, start + seconds);
    }
    // Reads the gain the engine applies on an output strip; the tests read strips 0 to 2 for the
    // three tracks, so mute and solo show up here.
    float EngineGain(std::size_t index) const {
        return tolvik_audio_engine_get_output_gain_at_index(engine.get(), index);
    }
    // The engine's own reading of a control value, through a strip no track uses.
    float Expected(float gain) {
        // Strip 15 serves only as a scratch slot: writing a gain and reading it back gives that
        // value in the engine's own stored form, so comparisons are not upset by any conversion
        // the engine makes.
        tolvik_audio_engine_set_output_gain_at_index(engine.get(), 15, gain);
        return tolvik_audio_engine_get_output_gain_at_index(engine.get(), 15);
    }

    TrackListViewModel tracks;
    // Fatal mode makes a model consistency failure stop the test where it happens, rather than
    // only being logged.
    Tester tracks_tester{&tracks, Tester::FailureReportingMode::Fatal};
};

TEST_F(ListTest, MuteAndSoloReachTheEngine) {
    ASSERT_EQ(tracks.rowCount(), 3);
    const auto id = [&](int i) {
        return tracks.GetTrackViewModels()[static_cast<std::size_t>(i)]->GetTrackId();
    };
    for (int i = 0; i < 3; ++i)
        tracks.GetTrackViewModels()[static_cast<std::size_t>(i)]->setOutputGain(0.8);
    // Tracks 0 and 1 are soloed and track 1 is also muted, so of the three tracks only track 0
    // should sound, at its 0.8.
    tracks.toggleSoloForTrack(id(0));
    tracks.toggleSoloForTrack(id(1));
    tracks.toggleMuteForTrack(id(1));
    EXPECT_FLOAT_EQ(EngineGain(0), Expected(0.8f));
    EXPECT_EQ(EngineGain(1), 0.0f);  // mute wins over solo
    EXPECT_EQ(EngineGain(2), 0.0f);  // not solo while others are

    // A muted track keeps its new gain for later, silently.
    tracks.GetTrackViewModels()[1]->setOutputGain(0.5);
    // Still 0: the new gain is stored on the track but is not sent while the mute holds.
    EXPECT_EQ(EngineGain(1), 0.0f);
    tracks.toggleMuteForTrack(id(1));
    // Unmuting sends the stored 0.5, and because track 1 is still soloed, solo does not silence
    // it.
    EXPECT_FLOAT_EQ(EngineGain(1), Expected(0.5f));

    tracks.toggleSoloForTrack(id(0));
    tracks.toggleSoloForTrack(id(1));
    // With both solos toggled off no track is soloed, so track 2 sounds again at the 0.8 set at
    // the start.
    EXPECT_FLOAT_EQ(EngineGain(2), Expected(0.8f));

    // Arming sends that track's input gain.
    tracks.GetTrackViewModels()[2]->setInputGain(0.3);
    tracks.armTrackForRecording(id(2));
    const float input = tolvik_audio_engine_get_input_gain(engine.get());
    // The value read after arming is compared with what the engine stores for a direct 0.3f, which
    // shows that arming sent track 2's 0.3.
    tolvik_audio_engine_set_input_gain(engine.get(), 0.3f);
    EXPECT_FLOAT_EQ(input, tolvik_audio_engine_get_input_gain(engine.get()));
    tracks.GetTrackViewModels()[2]->setInputGain(0.6);  // the armed track's gain follows at once
    // Only a rise over the earlier reading is checked, so the exact stored form of 0.6 does not
    // matter.
    EXPECT_GT(tolvik_audio_engine_get_input_gain(engine.get()), input);
}

TEST_F(ListTest, OnlyClipsNearTheViewAreShown) {
    // A clip every 10 s for 1000 s.
    for (int i = 0; i < 100; ++i)
        AddClip(0, i * 10.0, 5.0);
    ClipListViewModel clips;
    clips.SetProject(project.get());
    clips.SetTrackId(static_cast<int>(TrackId(0)));
    ASSERT_EQ(clips.rowCount(), 100);
    VisibleClipFilter filter;
    Tester tester(&filter, Tester::FailureReportingMode::Fatal);
    filter.setSourceModel(&clips);
    // A view of [100, 120]: kept from 80 to 140, so the clips at 80 ... 140.
    filter.SetVisibleStart(100.0);
    filter.SetVisibleEnd(120.0);
    // The view is 20 s wide and the kept range reaches one width past each end, 80 to 140; the
    // clips starting at 80, 90, ..., 140 make seven rows, while the one at 70 ends at 75 and is
    // left out.
    EXPECT_EQ(filter.rowCount(), 7);
    // The waveforms draw a quarter of a view more on each side.
    EXPECT_EQ(filter.GetDrawnStart(), 95.0);
    // A quarter of the 20 s view is 5 s, so drawing spans 95 to 125.
    EXPECT_EQ(filter.GetDrawnEnd(), 125.0);
    // A small scroll keeps everything as it was; one past the margin moves the range.
    QSignalSpy removed(&filter, &QAbstractItemModel::rowsRemoved);
    QSignalSpy drawn(&filter, &VisibleClipFilter::drawnRangeChanged);
    filter.SetVisibleStart(105.0);
    filter.SetVisibleEnd(125.0);
    // The view [105, 125] still lies inside the kept 80 to 140, so the kept range is unchanged and
    // no row is removed and no drawn-range signal is sent.
    EXPECT_EQ(filter.GetKeptStart(), 80.0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(drawn.count(), 0);
    // Zooming in draws no more than one and a half times what is shown.
    filter.SetVisibleEnd(110.0);
    // The view is now [105, 110], 5 s wide; a quarter of that is 1.25, giving 103.75 to 111.25, so
    // 7.5 s are drawn for 5 s shown.
    EXPECT_EQ(filter.GetDrawnStart(), 103.75);
    EXPECT_EQ(filter.GetDrawnEnd(), 111.25);
    filter.SetVisibleStart(500.0);
    filter.SetVisibleEnd(520.0);
    // The jump to [500, 520] leaves the old kept range, which is rebuilt one view width before the
    // new view, at 480, again with seven rows.
    EXPECT_EQ(filter.GetKeptStart(), 480.0);
    EXPECT_EQ(filter.rowCount(), 7);
    // Zoomed out over everything, every clip.
    filter.SetVisibleStart(0.0);
    filter.SetVisibleEnd(2000.0);
    // A 2000 s view keeps more than the 1000 s the clips cover, so no row is filtered out.
    EXPECT_EQ(filter.rowCount(), 100);
}

TEST_F(ListTest, AnEditChangesOnlyTheRowsOfTheClipsItTouches) {
    AddClip(0, 1.0, 2.0);
    AddClip(0, 500.0, 2.0);
    AddClip(1, 10.0, 2.0);
    ClipListViewModel first;
    ClipListViewModel second;
    Tester first_tester(&first, Tester::FailureReportingMode::Fatal);
    Tester second_tester(&second, Tester::FailureReportingMode::Fatal);
    first.SetProject(project.get());
    first.SetTrackId(static_cast<int>(TrackId(0)));
    second.SetProject(project.get());
    second.SetTrackId(static_cast<int>(TrackId(1)));
    VisibleClipFilter shown;
    shown.setSourceModel(&first);
    shown.SetVisibleStart(0.0);
    shown.SetVisibleEnd(20.0);
    // Track 0 holds clips at 1 s and 500 s; only the first lies near the view [0, 20].
    ASSERT_EQ(shown.rowCount(), 1);
    // Track 1's existing clip view model, kept as a pointer to compare after the move, which shows
    // that a row was inserted rather than the list being rebuilt.
    QObject* staying = second.data(second.index(0), ClipListViewModel::ClipRole).value<QObject*>();
    QSignalSpy reset(&first, &QAbstractItemModel::modelReset);
    QSignalSpy second_reset(&second, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&first, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&second, &QAbstractItemModel::rowsInserted);

    // The clip at 1 s moves one track down and 2 s later.
    const auto moving =
        static_cast<int>(dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), 0));
    first.selectClip(moving);
    // The track offset 1 and time offset 2.0 take the clip from track 0 at 1 s to track 1 at 3 s.
    first.shiftSelectedClips(1, 2.0);
    // The move arrives as one removed row in track 0's model and one inserted row in track 1's,
    // never as a reset of either.
    EXPECT_EQ(reset.count() + second_reset.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(second.rowCount(), 2);
    // The clip that stayed keeps its view model (and so its item).
    const QObject* row0 =
        second.data(second.index(0), ClipListViewModel::ClipRole).value<QObject*>();
    const QObject* row1 =
        second.data(second.index(1), ClipListViewModel::ClipRole).value<QObject*>();
    EXPECT_TRUE(row0 == staying || row1 == staying);
    // The filter on track 0 follows its source's removal and is now empty, since the clip at 500 s
    // is far from [0, 20].
    EXPECT_EQ(shown.rowCount(), 0);

    // The far clip comes into view by moving in its own lane: the filter sees it.
    const auto far =
        static_cast<int>(dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), 0));
    // With the first clip gone, index 0 on track 0 is now the clip at 500 s.
    first.selectClip(far);
    first.shiftSelectedClips(0, -495.0);
    // Moved back 495 s to 5 s, the clip falls inside the view, and the filter admits it without
    // its source being reset.
    EXPECT_EQ(shown.rowCount(), 1);
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(ListTest, SelectingClipsClampsTheTrackRange) {
    for (std::uint64_t i = 0; i < 3; ++i)
        AddClip(i, 1.0, 2.0);
    QSignalSpy updated(project.get(), &ProjectViewModel::clipsUpdated);
    // Tracks 5 to 9 all lie past the three that exist, so nothing is selected and no clipsUpdated
    // is emitted.
    tracks.selectClips(5, 9, 0.0, -1.0, SelectionStyle::Mono);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_FALSE(project->GetHasSelectedClips());
    // The range -2 to 9 is clamped to tracks 0 to 2, so each track's clip is selected and
    // clipsUpdated fires once.
    tracks.selectClips(-2, 9, 0.0, -1.0, SelectionStyle::Mono);
    EXPECT_EQ(updated.count(), 1);
    for (std::uint64_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(dovren_clip_is_selected(
            controller.get(),
            dovren_controller_get_clip_id_at_index(controller.get(), TrackId(i), 0)));
    }
}

// What is pasted is the selection, so Copy, Cut and Delete are offered for it.
TEST_F(ListTest, PastedClipsAreTheSelection) {
    AddClip(0, 1.0, 2.0);
    tracks.selectClips(0, 0, 0.0, -1.0, SelectionStyle::Mono);
    // Copy and then deselect, so any selection seen after the paste can only come from the paste
    // itself.
    project->copySelectedClips();
    project->deselectAllClips();
    ASSERT_FALSE(project->GetHasSelectedClips());
    QSignalSpy selection(project.get(), &ProjectViewModel::hasSelectedClipsChanged);
    project->pasteSelectedClips();
    // Only that the flag changed at least once is checked, not how many times.
    EXPECT_GE(selection.count(), 1);
    EXPECT_TRUE(project->GetHasSelectedClips());
}

TEST_F(ListTest, ClipsTrimFadeAndFollowTheirTrack) {
    AddClip(0, 1.0, 2.0);
    AddClip(1, 1.0, 2.0);
    ClipListViewModel clips;
    Tester tester(&clips, Tester::FailureReportingMode::Fatal);
    // The track id is set before the project here, the reverse of the other tests, and the model
    // still fills.
    clips.SetTrackId(static_cast<int>(TrackId(0)));
    clips.SetProject(project.get());
    ASSERT_EQ(clips.rowCount(), 1);
    auto* clip = qobject_cast<ClipViewModel*>(
        clips.data(clips.index(0), ClipListViewModel::ClipRole).value<QObject*>());
    ASSERT_NE(clip, nullptr);
    const int id = clip->GetClipId();

    // The clip runs from 1 s to 3 s; the region 2 s to 2.0004 s, 0.4 ms long, leaves it unchanged,
    // while 0.5 ms is accepted just below.
    clips.adjustClipRegion(id, 2.0, 2.0004);  // too short: refused
    EXPECT_DOUBLE_EQ(dovren_clip_get_track_region(controller.get(), id).to, 3.0);
    clips.adjustClipRegion(id, 2.0, 2.0005);
    EXPECT_DOUBLE_EQ(dovren_clip_get_track_region(controller.get(), id).to, 2.0005);
    clip = qobject_cast<ClipViewModel*>(
        clips.data(clips.index(0), ClipListViewModel::ClipRole).value<QObject*>());
    clip->resetFadeOut();
    // Resetting a fade-out sets it to 3 ms rather than to zero.
    EXPECT_DOUBLE_EQ(clip->GetFadeOutDuration(), 0.003);

    // Updates tell what changed, and only for this lane's clips.
    QSignalSpy selected(clip, &ClipViewModel::isSelectedChanged);
    QSignalSpy moved(clip, &ClipViewModel::trackRegionStartChanged);
    // The controller's selection changes without the model being told, so the following updates
    // decide whether the view model notices.
    dovren_controller_select_clip(controller.get(), static_cast<std::uint64_t>(id));
    clips.updateAllClips({static_cast<int>(
        dovren_controller_get_clip_id_at_index(controller.get(), TrackId(1), 0))});
    // An update that names only track 1's clip does not touch this lane's clip, so its selection
    // change is not reported yet.
    EXPECT_EQ(selected.count(), 0);
    clips.updateAllClips({id});
    clips.updateAllClips({id});
    // Updated twice with its own id, the clip reports its new selection once: the second update
    // finds nothing changed, and its start on the track, which did not move, emits nothing.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(moved.count(), 0);

    // Undo through the project reloads the lane.
    project->undo();
    // The undo goes through the project, not the list, and the lane still shows its one clip
    // afterwards.
    EXPECT_EQ(clips.rowCount(), 1);
}

TEST_F(ListTest, ChaptersAndClipsDeselectEachOther) {
    AddClip(0, 1.0, 2.0);
    ChapterListViewModel chapters;
    Tester tester(&chapters, Tester::FailureReportingMode::Fatal);
    chapters.SetProject(project.get());
    chapters.addChapterAt(4.0);
    ASSERT_EQ(chapters.rowCount(), 1);
    auto* chapter = qobject_cast<ChapterViewModel*>(
        chapters.data(chapters.index(0), ChapterListViewModel::ChapterRole).value<QObject*>());
    ClipListViewModel clips;
    clips.SetProject(project.get());
    clips.SetTrackId(static_cast<int>(TrackId(0)));
    const int clip =
        static_cast<int>(dovren_controller_get_clip_id_at_index(controller.get(), TrackId(0), 0));

    // The clip is selected first, so the test can see that selecting the chapter clears it.
    clips.selectClip(clip);
    chapters.selectChapter(chapter->GetChapterId());
    EXPECT_TRUE(chapter->GetIsSelected());
    EXPECT_FALSE(dovren_clip_is_selected(controller.get(), clip));
    // Selecting a clip deselects the chapter, and its marker hears of it.
    QSignalSpy shown(chapter, &ChapterViewModel::isSelectedChanged);
    clips.selectClip(clip);
    EXPECT_FALSE(chapter->GetIsSelected());
    EXPECT_EQ(shown.count(), 1);

    chapter->changeTitle(QStringLiteral("Intro"));
    EXPECT_EQ(chapter->GetTitle(), QStringLiteral("Intro"));
    // The chapter started at 4 s and ends up at 6 s, not 10 s, so the value passed is its new
    // start, not an offset.
    chapters.shiftChapter(chapter->GetChapterId(), 6.0);
    EXPECT_DOUBLE_EQ(chapter->GetStartAt(), 6.0);
}

TEST_F(ListTest, RecentFilesFollowSavesAndFailedOpens) {
    RecentFileListViewModel recent;
    Tester tester(&recent, Tester::FailureReportingMode::Fatal);
    recent.SetProject(project.get());
    // Cleared first so the test starts from an empty list, whatever the list held before;
    // inserting an empty path then adds nothing.
    recent.clearAllEntries();
    recent.insertOrUpdate(QString());
    EXPECT_EQ(recent.rowCount(), 0);
    const QUrl a = QUrl::fromLocalFile(dir.path() + QStringLiteral("/A.morvane"));
    const QUrl b = QUrl::fromLocalFile(dir.path() + QStringLiteral("/B.morvane"));
    project->saveProjectTo(a, true);
    project->saveProjectTo(b, true);
    ASSERT_EQ(recent.rowCount(), 2);
    // The latest save comes first.
    EXPECT_EQ(recent.getFirstEntry(), b.toLocalFile());
    QFile::remove(a.toLocalFile());
    // A's file was deleted, so opening it fails and its entry is dropped, leaving only B.
    project->loadProjectFrom(a);  // fails: leaves the list
    EXPECT_EQ(recent.rowCount(), 1);
    EXPECT_EQ(recent.data(recent.index(0), RecentFileListViewModel::RecentFileRole).toString(),
              b.toLocalFile());
    recent.clearAllEntries();
    EXPECT_EQ(recent.rowCount(), 0);
}

TEST_F(ListTest, TheEffectListSortsAndFiltersByName) {
    AudioPluginListViewModel effects;
    Tester tester(&effects, Tester::FailureReportingMode::Fatal);
    // Without a project the list is empty; setting one brings in the eight built-in effects,
    // sorted by name as below.
    EXPECT_TRUE(effects.GetIsEmpty());
    effects.SetProject(project.get());
    EXPECT_FALSE(effects.GetIsEmpty());
    const auto names = [&] {
        QStringList list;
        for (int i = 0; i < effects.rowCount(); ++i) {
            list << effects.data(effects.index(i), AudioPluginListViewModel::NameRole).toString();
        }
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"Compressor", "De-Esser", "Gain", "High-Pass Filter",
                                    "Hum Removal", "Limiter", "Noise Gate", "Noise Reduction"}));
    // Matching ignores letter case: GATE finds Noise Gate.
    effects.updateFilterTerms(QStringLiteral("GATE"));
    EXPECT_EQ(names(), QStringList{"Noise Gate"});
    const QString maker =
        effects.data(effects.index(0), AudioPluginListViewModel::ManufacturerRole).toString();
    // The first row's manufacturer, used as the filter term, matches no row.
    effects.updateFilterTerms(maker);  // the maker is not searched
    EXPECT_EQ(effects.rowCount(), 0);
    effects.updateFilterTerms(QString());
    // An empty filter shows all eight again.
    EXPECT_EQ(effects.rowCount(), 8);

    // An empty slot of a track.
    const TrackViewModel& track = *tracks.GetTrackViewModels()[0];
    // Each track has four effect slots; an empty slot is not ready, has no name, counts as
    // bypassed and has no editor open.
    EXPECT_EQ(track.GetFxSlotReadyList(), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(track.GetFxSlotNameList(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(track.GetFxSlotBypassList(), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(track.GetFxSlotEditorStateList(), (QList<bool>{false, false, false, false}));
}

// Return in the effects window takes the preferred row: the entry named exactly
// as typed, a built-in effect before a plug-in of the same name that sorts first.
TEST_F(ListTest, TheEffectListPrefersTheEntryNamedAsTyped) {
    // A scanner list with two LV2 plug-ins, one named exactly like the built-in Compressor, is
    // written to the test folder and collected, so the effect list holds the 8 built-ins plus 2.
    const QString list_path = dir.path() + QStringLiteral("/typed_plugins.xml");
    QFile file(list_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto plugin = [](const char* name, const char* uid) {
        return QStringLiteral(
                   "<PLUGIN name=\"%1\" format=\"LV2\" category=\"Dynamics\" "
                   "manufacturer=\"Alder Audio\" version=\"1\" file=\"urn:alder:%2\" "
                   "uniqueId=\"%2\" isInstrument=\"0\" fileTime=\"0\" infoUpdateTime=\"0\" "
                   "numInputs=\"2\" numOutputs=\"2\" isShell=\"0\" hasARA=\"0\" uid=\"%2\"/>")
            .arg(QLatin1String(name), QLatin1String(uid));
    };
    file.write(("<KNOWNPLUGINS>" + plugin("Compressor", "11") + plugin("Stereo Compressor", "12") +
                "</KNOWNPLUGINS>")
                   .toUtf8());
    file.close();
    scanner.CollectPluginList(list_path.toStdString());
    AudioPluginListViewModel effects;
    effects.SetProject(project.get());
    ASSERT_EQ(effects.rowCount(), 10);
    const auto preferred = [&](const char* typed) {
        effects.updateFilterTerms(QString::fromUtf8(typed));
        // A negative row means there is no preferred entry; it maps to an empty string, so a case
        // can expect none.
        const int row = effects.GetPreferredRow();
        if (row < 0)
            return QString();
        return effects.data(effects.index(row), AudioPluginListViewModel::NameRole).toString() +
               QLatin1Char('/') +
               effects.data(effects.index(row), AudioPluginListViewModel::FormatRole).toString();
    };
    struct Case {
        const char* typed;
        QString expected;
    };
    // The cases show the rule: a name matched exactly, in any letter case, wins, a built-in before
    // a plug-in; otherwise the first listed row is taken, which for comp is the LV2 Compressor
    // sorted ahead of the built-in one.
    const Case cases[] = {
        {"Compressor", QStringLiteral("Compressor/Built-in")},
        {"  cOMPRESSOR ", QString()},  // the filter itself keeps the spaces: no row
        {"compressor", QStringLiteral("Compressor/Built-in")},
        {"Stereo Compressor", QStringLiteral("Stereo Compressor/LV2")},
        {"comp", QStringLiteral("Compressor/LV2")},  // no such name: the first row
        {"Noise", QStringLiteral("Noise Gate/Built-in")},
        {"no such effect", QString()},
        {"", QString()},  // without a filter, Return picks nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(preferred(c.typed), c.expected) << c.typed;
    effects.updateFilterTerms(QStringLiteral("Compressor"));
    EXPECT_EQ(effects.idAt(effects.GetPreferredRow()), QStringLiteral("MorvaneFX:Compressor"));
    // Row 99 is past the ten rows, so its id is empty.
    EXPECT_EQ(effects.idAt(99), QString());
}

}  // namespace
}  // namespace quorvin::marnic::test
