// SPDX-License-Identifier: GPL-3.0-or-later
// A project as the session opens, plays, records and saves it, against the real
// model and engine; the effects are the tests' own.
#include "session.h"
#include "c_text.h"

#include "auto_saver.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "effect_host.h"
#include "session_fixture.h"
#include "shared_source.h"

namespace morvane::session::test {
namespace {

// Effects named "scale" multiply by their state's first byte over ten.
class FakeHost : public EffectHost {
public:
    void* LoadedEffect(std::uint64_t slot_id) const override {
        const auto found = loaded.find(slot_id);
        return found == loaded.end() ? nullptr : found->second;
    }
    EffectCopies MakeCopies(int, int, int) override { return {}; }
    void* LoadEffect(std::uint64_t slot_id, const std::string& description_id,
                     const std::vector<std::uint8_t>& state, double, int, int) override {
        if (description_id != "scale")
            return nullptr;
        auto effect = std::make_unique<ScaleEffect>();
        effect->factor = state.empty() ? 1.0f : static_cast<float>(state[0]) / 10.0f;
        loaded[slot_id] = effect.get();
        owned.push_back(std::move(effect));
        return loaded[slot_id];
    }
    void EffectDropped(void* handle) override { dropped.push_back(handle); }
    void PrepareForDevice(double, int, int) override {}
    void UnloadAllEffects() override {
        loaded.clear();
        ++unloads;
    }
    bool AnyStateChanged() const override { return !changed.empty(); }
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> TakeChangedStates() override {
        return std::exchange(changed, {});
    }

    std::map<std::uint64_t, ScaleEffect*> loaded;
    std::vector<std::unique_ptr<ScaleEffect>> owned;
    std::vector<void*> dropped;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> changed;
    int unloads = 0;
};

class Heard : public SessionListener {
public:
    void ImportWillPlace(int track) override { importing.push_back(track); }
    void ImportPlaced(int track) override { placedOn.push_back(track); }
    void TracksWillBeAdded() override { ++tracksAdding; }
    void TracksAdded() override { ++tracksAdded; }
    void ImportRead(std::uint64_t clip) override { read.push_back(clip); }
    int tracksAdding = 0, tracksAdded = 0;
    std::vector<std::uint64_t> read;
    void EngineUpdated(const TolvikAudioEngineUpdate& update) override {
        if (update.type == TOLVIK_UPDATE_IMPORT_FAILED)
            importFailed.emplace_back(update.first.string);
    }
    std::vector<int> importing, placedOn;
    std::vector<std::string> importFailed;
    void ProjectAudioLoaded(const std::string& path) override { loaded.push_back(path); }
    void ProjectAudioFailed(const std::string& path, const std::string&) override {
        failed.push_back(path);
    }
    void ProjectAudioPlaced(double at) override {
        end = at;
        ++placed;
    }
    std::vector<std::string> loaded, failed;
    double end = -1.0;
    int placed = 0;
};

class SessionFilesTest : public SessionTest {
protected:
    // A project file: its one track's clip (0.5 throughout, 1 s) plays from `wav`
    // through a "scale" effect of `factor_tenths`; the open project is then a
    // new, empty one.
    std::string SaveProject(const std::string& wav, std::uint8_t factor_tenths) {
        dovren_controller_add_clip(controller.get(), Track(0), wav.c_str(), 1.0, 0.0, 1.0, 0.0,
                                   1.0);
        std::uint64_t added = 0, replaced = 0;
        dovren_controller_mount_plugin(controller.get(), static_cast<std::int64_t>(Track(0)), 0,
                                       "scale", "Scale", &factor_tenths, 1, &added, &replaced);
        const std::string path = folder + "/show.morvane";
        EXPECT_TRUE(dovren_controller_save_project_to(controller.get(), path.c_str()));
        dovren_controller_reset_project(controller.get());
        return path;
    }

    bool PollUntil(const std::function<bool()>& done) {
        return PollSessionUntil(session, heard, done, 10);
    }

    FakeHost host;
    Heard heard;
    Session session{*controller, *engine, host};
};

TEST_F(SessionFilesTest, AnOpenedProjectPlaysThroughItsEffectsOnceItsAudioIsRead) {
    const std::string wav = WriteLevelWav("voice.wav", 44100, 0.5);
    const OpenResult opened = session.Open(SaveProject(wav, 20));
    ASSERT_TRUE(opened.opened) << opened.error;
    EXPECT_EQ(host.loaded.size(), 1u);
    EXPECT_EQ(session.AwaitedAudioCount(), 1u);

    ASSERT_TRUE(PollUntil([&] { return heard.placed == 1 && !session.ReadingAudio(); }));
    EXPECT_EQ(heard.loaded, std::vector<std::string>{wav});
    EXPECT_DOUBLE_EQ(heard.end, 1.0);
    EXPECT_NEAR(PlayAt(0.5), 1.0f, 1e-3f);  // 0.5 through an effect that doubles

    // The engine lets go of an unmounted effect; the host hears which.
    void* effect = host.loaded.begin()->second;
    tolvik_audio_engine_unmount_plugin_at_slot(engine.get(), 0, 0);
    EXPECT_NEAR(PlayAt(0.5), 0.5f, 1e-3f);
    ASSERT_TRUE(PollUntil([&] { return !host.dropped.empty(); }));
    EXPECT_EQ(host.dropped.front(), effect);
}

TEST_F(SessionFilesTest, AFileThatIsNotAProjectLeavesTheOpenOneAsItWas) {
    const std::string wav = WriteLevelWav("voice.wav", 44100, 0.5);
    ASSERT_TRUE(session.Open(SaveProject(wav, 10)).opened);
    const std::string junk = folder + "/junk.morvane";
    std::ofstream(junk) << "not a project";

    const OpenResult refused = session.Open(junk, [] { ADD_FAILURE() << "the model changed"; });
    EXPECT_FALSE(refused.opened);
    EXPECT_EQ(refused.state, std::uint64_t{DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED});
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), 1u);
    EXPECT_EQ(host.unloads, 1);  // only for the first opening
}

TEST_F(SessionFilesTest, AnUnreadableAudioFileIsSaidAndTheRestStillPlays) {
    const std::string wav = WriteLevelWav("voice.wav", 44100, 0.5);
    const std::string path = SaveProject(wav, 10);
    std::filesystem::remove(wav);
    ASSERT_TRUE(session.Open(path).opened);
    ASSERT_TRUE(PollUntil([&] { return heard.placed == 1; }));
    EXPECT_EQ(heard.failed, std::vector<std::string>{wav});
    EXPECT_TRUE(heard.loaded.empty());
    EXPECT_FALSE(session.ReadingAudio());
}

TEST_F(SessionFilesTest, SavingKeepsTheEffectsChangedStates) {
    const std::string wav = WriteLevelWav("voice.wav", 44100, 0.5);
    ASSERT_TRUE(session.Open(SaveProject(wav, 10)).opened);
    // Read through first: the second opening below must not take this one's news.
    ASSERT_TRUE(PollUntil([&] { return heard.placed == 1 && !session.ReadingAudio(); }));
    const std::uint64_t slot = host.loaded.begin()->first;
    const std::string saved = folder + "/saved.morvane";
    EXPECT_FALSE(session.HasUnsavedChanges(folder + "/show.morvane"));
    host.changed = {{slot, {30}}};
    EXPECT_TRUE(session.HasUnsavedChanges(folder + "/show.morvane"));

    ASSERT_TRUE(session.Save(saved));
    EXPECT_FALSE(session.HasUnsavedChanges(saved));
    heard.placed = 0;
    ASSERT_TRUE(session.Open(saved).opened);
    ASSERT_TRUE(PollUntil([&] { return heard.placed == 1 && !session.ReadingAudio(); }));
    EXPECT_NEAR(PlayAt(0.5), 1.5f, 1e-3f);
}

TEST_F(SessionTest, ARecordingStartsOnlyWhenItCanAndSaysWhyNot) {
    FakeHost host;
    Session session(*controller, *engine, host);
    const std::string take = folder + "/take.wav";
    EXPECT_EQ(session.StartRecording(take), RecordRefusal::NoDevice);
    session.SetDeviceOpen(true);
    dovren_controller_delete_track(controller.get(), 0);  // a new project's only track
    EXPECT_EQ(session.StartRecording(take), RecordRefusal::NoArmedTrack);
    dovren_controller_add_track(controller.get(), 0);
    if (dovren_controller_index_of_armed_track(controller.get()) < 0)
        dovren_controller_arm_track_for_recording(controller.get(), Track(0));
    EXPECT_EQ(session.StartRecording(""), RecordRefusal::NoFolder);
    EXPECT_FALSE(session.Recording());

    bool told = false;
    EXPECT_EQ(session.StartRecording(
                  take, [&] { told = !dovren_controller_is_recording(controller.get()); }),
              std::nullopt);
    EXPECT_TRUE(told);  // before the model holds the take
    EXPECT_TRUE(session.Recording());
    EXPECT_TRUE(dovren_controller_is_recording(controller.get()));
    EXPECT_FALSE(session.Undo());  // the take is not an edit yet
    session.StopRecording();
    EXPECT_FALSE(session.Recording());
    EXPECT_FALSE(dovren_controller_is_recording(controller.get()));
    EXPECT_TRUE(session.Undo());
}

// Every armed track records its own input into a file of its own, named with the
// track's position; one undo step takes every take away.
TEST_F(SessionFilesTest, EveryArmedTrackRecordsItsOwnInput) {
    tolvik_audio_engine_prepare_audio_io(engine.get(), 256, 2, 2, &process_scale, 44100.0);
    session.SetDeviceOpen(true);
    dovren_controller_add_track(controller.get(), 1);
    dovren_controller_add_track(controller.get(), 2);  // not armed: no take
    const std::uint16_t second_input = 1, first_input = 0;
    ASSERT_TRUE(dovren_track_set_input_channels(controller.get(), Track(0), &second_input, 1));
    ASSERT_TRUE(dovren_track_set_input_channels(controller.get(), Track(1), &first_input, 1));
    dovren_track_set_armed_for_recording(controller.get(), Track(0), true);
    dovren_track_set_armed_for_recording(controller.get(), Track(1), true);

    ASSERT_EQ(session.StartRecording(folder + "/take.wav"), std::nullopt);
    std::vector<float> in0(256, 0.25f), in1(256, -0.5f), out0(256), out1(256);
    const float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    for (int block = 0; block < 20; ++block) {
        tolvik_audio_engine_process_audio_io(engine.get(), inputs, 2, outputs, 2, 256);
        // The device misses two deadlines, as an overloaded machine makes it.
        if (block == 5 || block == 12)
            session.NoteDropouts(1, 256);
    }
    // Playing as well, as a take started during playback is.
    session.Play();
    session.StopRecording();
    // The transport stopped with the takes, the playhead at their end.
    EXPECT_FALSE(session.Playing());
    const double take_end =
        dovren_clip_get_track_region(
            controller.get(), dovren_controller_get_clip_id_at_index(controller.get(), Track(0), 0))
            .to;
    EXPECT_NEAR(take_end, 20.0 * 256.0 / 44100.0, 1e-6);
    EXPECT_EQ(dovren_project_get_playhead_position_in_seconds(controller.get()), take_end);
    EXPECT_EQ(tolvik_audio_engine_get_playhead_position(engine.get()), take_end);
    // The worker finishes the files on its own time.
    const auto finished = [&](const std::string& name) {
        std::error_code missing;
        return std::filesystem::file_size(folder + "/" + name, missing) == 44u + 20u * 256u * 2u;
    };
    ASSERT_TRUE(
        PollUntil([&] { return finished("take-track-1.wav") && finished("take-track-2.wav"); }));

    // The files, 16-bit mono after the 44-byte header: each holds its track's input.
    const auto samples_of = [&](const std::string& name) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples((bytes.size() - std::min<std::size_t>(44, bytes.size())) /
                                          2);
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
        return samples;
    };
    const std::vector<std::int16_t> first = samples_of("take-track-1.wav");
    const std::vector<std::int16_t> second = samples_of("take-track-2.wav");
    ASSERT_EQ(first.size(), 20u * 256u);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(first.front(), -16384);
    EXPECT_EQ(second.back(), 8192);
    EXPECT_FALSE(std::filesystem::exists(folder + "/take-track-3.wav"));
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(0)), 1u);
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(1)), 1u);
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(2)), 0u);
    // Both takes keep what the device dropped.
    EXPECT_EQ(session.LastTakeDropouts().count, 2u);
    EXPECT_EQ(DropoutsText(session.LastTakeDropouts()), "2 dropouts (about 0.01 s lost)");
    for (std::uint64_t t = 0; t < 2; ++t) {
        double lost = 0.0;
        EXPECT_EQ(dovren_clip_get_dropouts(
                      controller.get(),
                      dovren_controller_get_clip_id_at_index(controller.get(), Track(t), 0), &lost),
                  2u);
        EXPECT_NEAR(lost, 512.0 / 44100.0, 1e-12);
    }

    EXPECT_TRUE(session.Undo());
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(0)), 0u);
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(1)), 0u);
}

// Files imported together each land where they were sent, the same one twice too.
TEST_F(SessionFilesTest, ImportsBecomeClipsWhereTheyWereSent) {
    dovren_controller_add_track(controller.get(), 1);
    const std::string host_voice = WriteLevelWav("host.wav", 44100, 0.5);
    const std::string guest_voice = WriteLevelWav("guest.wav", 22050, 0.5);
    ASSERT_TRUE(session.Import(host_voice, 0, 2.0));
    ASSERT_TRUE(session.Import(guest_voice, 1, 3.0));
    ASSERT_TRUE(session.Import(guest_voice, 0, 10.0));
    ASSERT_TRUE(session.Import(folder + "/missing.wav", 1, 0.0));
    // Imports are read like the project's files: nothing waiting on reading goes first.
    EXPECT_TRUE(session.ReadingAudio());
    ASSERT_TRUE(PollUntil([&] {
        return heard.placedOn.size() == 3 && !heard.importFailed.empty() && !session.ReadingAudio();
    }));
    EXPECT_EQ(heard.importing, heard.placedOn);
    EXPECT_EQ(heard.importFailed, std::vector<std::string>{folder + "/missing.wav"});

    const auto clip_at = [&](std::uint64_t track, std::uint64_t index) {
        const std::uint64_t clip =
            dovren_controller_get_clip_id_at_index(controller.get(), Track(track), index);
        const DovrenAudioRegion region = dovren_clip_get_track_region(controller.get(), clip);
        return std::pair{region.from, region.to};
    };
    ASSERT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(0)), 2u);
    ASSERT_EQ(dovren_controller_get_number_of_clips(controller.get(), Track(1)), 1u);
    EXPECT_EQ(clip_at(0, 0), std::pair(2.0, 3.0));
    EXPECT_EQ(clip_at(0, 1), std::pair(10.0, 10.5));
    EXPECT_EQ(clip_at(1, 0), std::pair(3.0, 3.5));
}

// Files imported together: each on a new track named after it, all at one start,
// placed in one undo step once every length is known; a file that cannot be read
// is left out. A file imported again once it is read whole is read at once.
TEST_F(SessionFilesTest, FilesImportedTogetherGetTracksOfTheirOwn) {
    const std::string host_voice = WriteLevelWav("host.wav", 44100, 0.5);
    const std::string guest_voice = WriteLevelWav("guest.wav", 22050, 0.5);
    const std::uint64_t before = dovren_controller_get_number_of_tracks(controller.get());
    ASSERT_TRUE(session.ImportOntoNewTracks(
        {host_voice, folder + "/missing.wav", guest_voice, host_voice}, 7.0));
    ASSERT_TRUE(PollUntil([&] { return heard.tracksAdded == 1 && !session.ReadingAudio(); }));
    EXPECT_EQ(heard.tracksAdding, 1);
    EXPECT_EQ(heard.importFailed, std::vector<std::string>{folder + "/missing.wav"});
    ASSERT_EQ(dovren_controller_get_number_of_tracks(controller.get()), before + 2);
    EXPECT_EQ(TrackAt(before), "host 7.000000-8.000000");
    EXPECT_EQ(TrackAt(before + 1), "guest 7.000000-7.500000");
    EXPECT_EQ(heard.read.size(), 2u);

    // Imported again, already read whole: it is read at once.
    ASSERT_TRUE(session.Import(host_voice, 0, 20.0));
    EXPECT_TRUE(session.ReadingAudio());
    ASSERT_TRUE(PollUntil([&] { return heard.placedOn.size() == 1 && !session.ReadingAudio(); }));

    dovren_controller_undo(controller.get());  // the last import
    dovren_controller_undo(controller.get());  // both tracks, in one step
    EXPECT_EQ(dovren_controller_get_number_of_tracks(controller.get()), before);
    EXPECT_FALSE(session.ImportOntoNewTracks({}, 0.0));
}

class AutoSaverTest : public SessionFilesTest {
protected:
    std::size_t Tracks() { return dovren_controller_get_number_of_tracks(controller.get()); }
    bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    AutoSaver saver{session};
    std::string project = folder + "/show.morvane";
    std::string autosave = folder + "/.show.morvane.autosave";
};

TEST_F(AutoSaverTest, WritesOnlyAfterAChange) {
    saver.Save(autosave);
    saver.Wait();
    EXPECT_FALSE(Exists(autosave));
    dovren_controller_add_track(controller.get(), 1);
    saver.Save(autosave);
    saver.Wait();
    EXPECT_TRUE(Exists(autosave));
    std::filesystem::remove(autosave);
    saver.Save(autosave);  // nothing changed since
    saver.Wait();
    EXPECT_FALSE(Exists(autosave));
}

// Work autosaved and never saved, found when its project opens again.
TEST_F(AutoSaverTest, UnsavedWorkIsOfferedKeptAndRecovered) {
    ASSERT_TRUE(session.Save(project));
    saver.MarkSaved();
    dovren_controller_add_track(controller.get(), 1);
    saver.Save(autosave);
    saver.Wait();
    ASSERT_TRUE(session.Open(project).opened);  // as after a crash
    saver.MarkSaved();
    ASSERT_EQ(Tracks(), 1u);

    ASSERT_TRUE(saver.FindUnsavedWork(autosave, project));
    EXPECT_EQ(saver.Offered(), autosave);
    // While the question is open the work on offer is never written over nor removed.
    dovren_controller_add_track(controller.get(), 1);
    dovren_controller_add_track(controller.get(), 1);
    saver.Save(autosave);
    saver.Remove(autosave);
    saver.Wait();
    EXPECT_EQ(saver.Recover(), AutoSaver::Recovery::Recovered);
    EXPECT_EQ(Tracks(), 2u);
    EXPECT_TRUE(saver.Offered().empty());
    EXPECT_EQ(saver.Recover(), AutoSaver::Recovery::NothingOffered);
}

TEST_F(AutoSaverTest, NothingIsOfferedThatHasNothingToGiveBack) {
    ASSERT_TRUE(session.Save(project));
    // Older than the project: saved over since.
    std::ofstream(autosave) << "{}";
    std::filesystem::last_write_time(
        autosave, std::filesystem::last_write_time(project) - std::chrono::seconds(5));
    EXPECT_FALSE(saver.FindUnsavedWork(autosave, project));
    EXPECT_TRUE(Exists(autosave));
    // Newer, but just what is open: removed.
    ASSERT_TRUE(dovren_controller_save_project_to(controller.get(), autosave.c_str()));
    EXPECT_FALSE(saver.FindUnsavedWork(autosave, project));
    EXPECT_FALSE(Exists(autosave));
    EXPECT_FALSE(saver.FindUnsavedWork(autosave, project));  // none at all
}

TEST_F(AutoSaverTest, UnreadableWorkIsKeptAndDiscardRemovesIt) {
    std::ofstream(autosave) << "not a project";
    ASSERT_TRUE(saver.FindUnsavedWork(autosave, ""));
    EXPECT_EQ(saver.Recover(), AutoSaver::Recovery::Unreadable);
    EXPECT_TRUE(Exists(autosave));  // it may be the only copy

    ASSERT_TRUE(saver.FindUnsavedWork(autosave, ""));
    saver.Discard();
    EXPECT_FALSE(Exists(autosave));
    EXPECT_TRUE(saver.Offered().empty());
}

// Which file, chosen for a missing source, would give its track another's voice.
TEST_F(SessionTest, AFileAnotherTrackPlaysIsFoundByAnyName) {
    const std::string host = WriteLevelWav("host.wav", 441, 0.5);
    const std::string intro = WriteLevelWav("intro.wav", 441, 0.5);
    std::filesystem::create_symlink(host, folder + "/host-link.wav");
    const std::string missing = folder + "/guest.wav";
    for (std::uint64_t i = 0; i < 2; ++i)
        dovren_controller_add_track(controller.get(), i);
    dovren_controller_set_track_name(controller.get(), Track(0), "Host");
    dovren_controller_set_track_name(controller.get(), Track(1), "Guest");
    const auto clip = [&](std::uint64_t track, const std::string& file, double at) {
        dovren_controller_add_clip(controller.get(), Track(track), file.c_str(), 0.01, 0.0, 0.01,
                                   at, at + 0.01);
    };
    clip(0, host, 0.0);
    clip(1, missing, 0.0);
    clip(1, intro, 1.0);  // the guest's own track plays the intro too
    struct Case {
        const char* name;
        std::string file;
        bool asked;
    };
    const Case cases[] = {
        {"the host's take", host, true},
        {"the host's take through a link", folder + "/host-link.wav", true},
        {"a file the guest's track plays itself", intro, false},
        {"a file nobody plays", folder + "/new.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SharedSource> shared =
            TrackAlreadyPlaying(*controller, missing, c.file);
        ASSERT_EQ(shared.has_value(), c.asked);
        if (shared) {
            EXPECT_EQ(shared->playing_track, "Host");
            EXPECT_EQ(shared->missing_track, "Guest");
        }
    }
}

}  // namespace
}  // namespace morvane::session::test
