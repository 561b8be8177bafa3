// SPDX-License-Identifier: GPL-3.0-or-later
// Exports end with a typed result: written (with their loudness), cancelled or
// failed with the reason.
#include "exporter.h"

#include "engine_sync.h"
#include "session_fixture.h"

namespace morvane::session::test {
namespace {

// Counts MakeCopies calls and, through the deleter of a null shared_ptr stored in each set of
// copies, how many times the copies are freed.
class CountingCopies : public OfflineEffects {
public:
    // Each copy counts itself out as it goes.
    EffectCopies MakeCopies(int, int, int) override {
        ++made;
        EffectCopies copies;
        // A shared_ptr built with a deleter runs that deleter even for a null pointer, so released
        // rises when the last owner of the copies goes.
        copies.owned.push_back(std::shared_ptr<void>(nullptr, [this](void*) { ++released; }));
        return copies;
    }
    int made = 0;
    int released = 0;
};

// One track with a 1 s clip of a steady level at the start, and a chapter.
class ExporterTest : public SessionTest {
protected:
    ExporterTest() {
        // A second of audio: loudness is measured in blocks of 400 ms.
        const std::string wav = LoadLevelWav("level.wav", 44100, 0.05);
        dovren_controller_add_track(controller.get(), 0);
        dovren_controller_add_clip(controller.get(), Track(0), wav.c_str(), 1.0, 0.0, 1.0, 0.0,
                                   1.0);
        dovren_controller_add_chapter(controller.get(), 0.0);
        // The playback sequence is sent once here. Tests that add clips later must send it again.
        EngineSync(*controller, *engine, effects).SendPlaybackSequence();
    }

    // Hands the engine's updates to the exporter until an export ends.
    std::optional<ExportResult> AwaitResult() {
        // 20 s limit. If no export ends in time, nullopt comes back and the callers' ASSERT_TRUE
        // fails.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::optional<ExportResult> finished;
        while (!finished && std::chrono::steady_clock::now() < until) {
            TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine.get());
            for (std::size_t i = 0; i < tolvik_audio_engine_updates_get_size(updates); ++i) {
                TolvikAudioEngineUpdate* update =
                    tolvik_audio_engine_update_copy_at_index(updates, i);
                // Handle sets finished once it sees the export's end among the updates.
                exporter.Handle(*update, finished);
                tolvik_audio_engine_update_release(update);
            }
            tolvik_audio_engine_updates_release(updates);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return finished;
    }

    std::string Out(const std::string& name) const {
        return (std::filesystem::path(folder) / name).string();
    }

    CountingCopies copies;
    Exporter exporter{*controller, *engine, copies};
};

TEST_F(ExporterTest, AWrittenExportSaysSoWithItsLoudness) {
    ExportChoices choices;
    choices.path = Out("show.wav");
    choices.is_mp3 = false;
    choices.loudness_target = -16;
    ASSERT_EQ(exporter.Start(choices), std::nullopt);
    EXPECT_TRUE(exporter.Running());
    // Progress reads 0 right after Start and -1 once the export has ended.
    EXPECT_EQ(exporter.Progress(), 0.0);
    // A second Start during an export is refused with a message.
    EXPECT_EQ(exporter.Start(choices), "an export is under way");

    const std::optional<ExportResult> result = AwaitResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ExportResult::Outcome::Written);
    EXPECT_EQ(result->path, choices.path);
    ASSERT_TRUE(result->measured_lufs && result->written_lufs);
    // A steady level is mostly below what loudness weighs: raised towards the
    // target until the peaks reach their limit.
    EXPECT_GT(*result->written_lufs, *result->measured_lufs + 6.0);
    EXPECT_LE(*result->written_lufs, -15.5);
    EXPECT_TRUE(std::filesystem::exists(choices.path));
    EXPECT_FALSE(exporter.Running());
    EXPECT_EQ(exporter.Progress(), -1.0);
    // One set of copies is made per export, and it is freed at least once by the end.
    EXPECT_EQ(copies.made, 1);
    EXPECT_GE(copies.released, 1);  // the copies go with the export
}

TEST_F(ExporterTest, RefusedCancelledAndFailedExports) {
    ExportChoices choices;
    choices.path = Out("show.mp3");
    choices.loudness_target = -14;
    // -14 is refused with a message naming it, and no export starts.
    EXPECT_EQ(exporter.Start(choices), "-14 LUFS is not a loudness target.");
    EXPECT_FALSE(exporter.Running());

    // Half an hour of show, cancelled at once: nothing is left behind.
    const std::string wav = Out("level.wav");
    // A 0.1 s clip of level.wav at 1800 s stretches the show to half an hour. The sequence is sent
    // again so the engine holds it.
    dovren_controller_add_clip(controller.get(), Track(0), wav.c_str(), 1.0, 0.0, 0.1, 1800.0,
                               1800.1);
    EngineSync(*controller, *engine, effects).SendPlaybackSequence();
    // 0 is accepted where -14 was refused.
    choices.loudness_target = 0;
    ASSERT_EQ(exporter.Start(choices), std::nullopt);
    exporter.Cancel();
    std::optional<ExportResult> result = AwaitResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ExportResult::Outcome::Cancelled);
    EXPECT_EQ(result->path, choices.path);
    // A cancelled export leaves no file at its path.
    EXPECT_FALSE(std::filesystem::exists(choices.path));

    // A file that cannot be written: the reason comes back.
    std::FILE* blocker = std::fopen(Out("not-a-folder").c_str(), "w");
    std::fclose(blocker);
    choices.path = Out("not-a-folder/show.mp3");
    ASSERT_EQ(exporter.Start(choices), std::nullopt);
    result = AwaitResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ExportResult::Outcome::Failed);
    // A failed export carries a non-empty error text and its path.
    EXPECT_FALSE(result->error.empty());
    EXPECT_EQ(result->path, choices.path);
}

TEST_F(ExporterTest, NothingTheProjectPlaysOrKeepsIsWrittenOver) {
    namespace fs = std::filesystem;
    const std::string take = Out("level.wav");
    // A clip deleted is still the project's: undo brings it back.
    const std::string deleted = WriteLevelWav("deleted.wav", 4410, 0.1);
    dovren_controller_add_clip(controller.get(), Track(0), deleted.c_str(), 0.1, 0.0, 0.1, 5.0,
                               5.1);
    // Index 1 is the second clip on track 0, the one just added at 5 s.
    dovren_controller_delete_clip(
        controller.get(), dovren_controller_get_clip_id_at_index(controller.get(), Track(0), 1));
    fs::create_directory(Out("sub"));
    // Each link reaches level.wav by another path, so the check has to match the file itself, not
    // the string.
    fs::create_symlink(take, Out("link-to-take.wav"));
    fs::create_hard_link(take, Out("hard-link.wav"));
    fs::create_directory_symlink(folder, Out("folder-link"));
    // Both project files are written as "{}" (2 bytes), so the size check at the end proves
    // neither was written over.
    const ProjectFiles files{Out("show.morvane"), Out(".show.morvane.autosave")};
    for (const std::string& file : {files.project, files.autosave}) {
        std::FILE* made = std::fopen(file.c_str(), "w");
        std::fputs("{}", made);
        std::fclose(made);
    }
    const auto size_of = [](const std::string& path) { return fs::file_size(path); };
    const std::uintmax_t take_size = size_of(take);

    struct Case {
        const char* name;
        std::string path;
        bool json_chapters;
        std::string refused;  // the path named, empty when the export may go ahead
    };
    const Case cases[] = {
        {"the take itself", take, false, take},
        {"another spelling", Out("sub/../level.wav"), false, Out("sub/../level.wav")},
        {"through a folder link", Out("folder-link/level.wav"), false,
         Out("folder-link/level.wav")},
        {"a symbolic link to it", Out("link-to-take.wav"), false, Out("link-to-take.wav")},
        {"a hard link to it", Out("hard-link.wav"), false, Out("hard-link.wav")},
        {"a deleted clip's source", deleted, false, deleted},
        {"the project file", files.project, false, files.project},
        {"its autosave", files.autosave, false, files.autosave},
        {"chapters beside a new file", Out("show.wav"), true, ""},
        {"a new file", Out("episode.wav"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportChoices choices;
        choices.path = c.path;
        choices.is_mp3 = false;
        choices.json_chapters = c.json_chapters;
        choices.project_files = files;
        // RefuseExport answers before anything starts, and Start must give the same refusal and
        // stay idle.
        const std::optional<std::string> refused = RefuseExport(*controller, choices);
        if (c.refused.empty()) {
            EXPECT_EQ(refused, std::nullopt);
        } else {
            // The message names the path as it was given, so "sub/../level.wav" appears
            // unresolved.
            EXPECT_EQ(refused, "'" + c.refused +
                                   "' is audio this project plays; choose "
                                   "another file name");
            EXPECT_EQ(exporter.Start(choices), refused);
            EXPECT_FALSE(exporter.Running());
        }
    }
    // The JSON chapters beside an export are kept from the project's files too.
    const ProjectFiles json_named{Out("episode.chapters.json"), {}};
    ExportChoices choices;
    choices.path = Out("episode.mp3");
    choices.json_chapters = true;
    choices.project_files = json_named;
    EXPECT_EQ(RefuseExport(*controller, choices),
              "'" + Out("episode.chapters.json") +
                  "' is audio this project plays; choose another file name");
    choices.json_chapters = false;
    EXPECT_EQ(RefuseExport(*controller, choices), std::nullopt);

    // The take and the project file keep their sizes after every case.
    EXPECT_EQ(size_of(take), take_size);
    EXPECT_EQ(size_of(files.project), 2u);
}

}  // namespace
}  // namespace morvane::session::test
