// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileDialog>
#include <QJSEngine>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardPaths>

#include "file_chooser.h"
#include "main_window_view_model.h"
#include "menu_bar_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

// The two transport flags the tests set up and then compare.
struct Transport {
    bool playing;
    bool recording;
};

class MainWindowTest : public ViewModelTest {
protected:
    // Only attaches the project; tests that need the fixture's device and engine call Prepare()
    // themselves, and ARefusedTakeFromRestStartsNoPlayback does not.
    MainWindowTest() { window.SetProject(project.get()); }

    // Brings the transport to `state` through the project itself.
    void Reach(Transport state) {
        // Recording is started before playback, directly on the transport; the asserts stop the
        // case if the project does not reach the asked state, so no case runs from the wrong
        // start.
        if (state.recording)
            project->GetTransport()->startRecording();
        if (state.playing)
            project->GetTransport()->startPlayback();
        ASSERT_EQ(project->GetIsPlaying(), state.playing);
        ASSERT_EQ(project->GetIsRecording(), state.recording);
    }

    // Read fresh from the project on each call.
    Transport Now() const { return {project->GetIsPlaying(), project->GetIsRecording()}; }

    MainWindowViewModel window;
};

TEST_F(MainWindowTest, TransportToggles) {
    Prepare();
    struct Case {
        const char* name;
        Transport before;
        bool record;  // the record toggle, else the play toggle
        Transport after;
    };
    const Case cases[] = {
        {"play from rest", {false, false}, false, {true, false}},
        {"play while playing stops", {true, false}, false, {false, false}},
        {"play while taking stops both", {true, true}, false, {false, false}},
        {"record from rest starts both", {false, false}, true, {true, true}},
        {"record while playing", {true, false}, true, {true, true}},
        {"record while taking stops the take and the transport",
         {true, true},
         true,
         {false, false}},
    };
    // Each case ends by stopping recording and then playback if they are still on, so the next
    // case starts from rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach(c.before);
        if (c.record)
            window.toggleRecording();
        else
            window.togglePlayback();
        EXPECT_EQ(Now().playing, c.after.playing);
        EXPECT_EQ(Now().recording, c.after.recording);
        if (project->GetIsRecording())
            project->GetTransport()->stopRecording();
        if (project->GetIsPlaying())
            project->GetTransport()->stopPlayback();
    }
}

// The menus' commands follow the project and run what the project and the
// window's model answer for; the rest is handed to the window.
TEST_F(MainWindowTest, TheMenuBarFollowsTheProjectAndRunsItsCommands) {
    Prepare();
    MenuBarViewModel menu;
    menu.SetProject(project.get());
    menu.setProperty("window", QVariant::fromValue(&window));
    QSignalSpy handedOn(&menu, &MenuBarViewModel::triggered);
    // action() looks a command up by its id; an unknown id gives nullptr rather than an item.
    const auto item = [&](const char* id) { return menu.action(QString::fromUtf8(id)); };
    ASSERT_NE(item("edit.undo"), nullptr);
    EXPECT_EQ(item("no.such-command"), nullptr);

    // view.zoom-in is not run by the menu but handed on through triggered with its id.
    menu.trigger(QStringLiteral("view.zoom-in"));
    ASSERT_EQ(handedOn.count(), 1);
    EXPECT_EQ(handedOn.at(0).at(0).toString(), QStringLiteral("view.zoom-in"));
    EXPECT_FALSE(item("edit.copy")->IsEnabled());
    // A disabled command is neither run nor handed on, so the count stays at 1.
    menu.trigger(QStringLiteral("edit.copy"));  // nothing selected: nothing runs
    EXPECT_EQ(handedOn.count(), 1);

    QSignalSpy changed(item("control.record"), &ActionItem::changed);
    menu.trigger(QStringLiteral("control.record"));
    // The take starts over later ticks, so the test waits for the record item's changed signal
    // before checking the texts.
    ASSERT_TRUE(TickUntil([&] { return changed.count() > 0; }));
    EXPECT_TRUE(project->GetIsRecording());
    EXPECT_EQ(item("control.record")->GetText(), QStringLiteral("Stop Recording"));
    EXPECT_EQ(item("control.play")->GetText(), QStringLiteral("Stop"));
    // Import is disabled for as long as a take is running.
    EXPECT_FALSE(item("file.import")->IsEnabled());
    Render(8, 0.25f);
    menu.trigger(QStringLiteral("control.record"));  // the take ends, and the transport
    ASSERT_TRUE(TickUntil([&] { return !project->GetIsRecording(); }));
    EXPECT_EQ(item("control.record")->GetText(), QStringLiteral("Start Recording"));
    EXPECT_TRUE(item("file.import")->IsEnabled());
    // The play item's text returns to Play only after further ticks, so it is waited for apart
    // from the end of recording.
    ASSERT_TRUE(
        TickUntil([&] { return item("control.play")->GetText() == QStringLiteral("Play"); }));

    // The take is one undo step.
    ASSERT_TRUE(item("edit.undo")->IsEnabled());
    // The finished take left exactly one clip on track 0; undoing once removes it and leaves
    // nothing more to undo.
    ASSERT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 1u);
    menu.trigger(QStringLiteral("edit.undo"));
    EXPECT_EQ(dovren_controller_get_number_of_clips(controller.get(), TrackId(0)), 0u);
    EXPECT_FALSE(item("edit.undo")->IsEnabled());

    // Level Clips with no clip to level says so.
    QSignalSpy prompts(project.get(), &ProjectViewModel::promptMessageOccurred);
    // No clips are left after the undo, so Level Clips only posts a prompt; argument 1 of the
    // signal holds its text.
    menu.trigger(QStringLiteral("clips.level"));
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_TRUE(
        prompts.at(0).at(1).toString().startsWith(QStringLiteral("Clips could not be levelled")));

    // A time region's edits belong to the tracks area that shows it, as does
    // Shorten Pauses' dialog.
    project->SetSelectionRegionOn(true);
    // With a time region on, edit.cut is handed on rather than run by the menu.
    menu.trigger(QStringLiteral("edit.cut"));
    ASSERT_EQ(handedOn.count(), 2);
    EXPECT_EQ(handedOn.at(1).at(0).toString(), QStringLiteral("edit.cut"));
    project->SetSelectionRegionOn(false);
    // Shorten Pauses is handed on even with the region off.
    menu.trigger(QStringLiteral("clips.shorten-pauses"));
    ASSERT_EQ(handedOn.count(), 3);
    EXPECT_EQ(handedOn.at(2).at(0).toString(), QStringLiteral("clips.shorten-pauses"));

    EXPECT_FALSE(item("file.reopen-last")->IsEnabled());
    menu.SetRecentProjectCount(1);
    // A recent-project count above zero enables Reopen Last, and setting the count triggers
    // nothing.
    EXPECT_TRUE(item("file.reopen-last")->IsEnabled());
    EXPECT_EQ(handedOn.count(), 3);
}

TEST_F(MainWindowTest, ARefusedTakeFromRestStartsNoPlayback) {
    // No device: the footer says why, and nothing plays.
    window.toggleRecording();
    EXPECT_FALSE(project->GetIsRecording());
    EXPECT_FALSE(project->GetIsPlaying());
}

TEST_F(MainWindowTest, OneCompletionActionAtATime) {
    QJSEngine js;
    js.globalObject().setProperty(QStringLiteral("ran"), QJSValue(QString()));
    QSignalSpy held(&window, &MainWindowViewModel::hasCompletionActionChanged);
    // Each action is a JavaScript function that appends its word to the global ran, so the final
    // string records which actions ran.
    window.setCompletionAction(js.evaluate(QStringLiteral("(function() { ran += 'first'; })")));
    EXPECT_TRUE(window.HasCompletionAction());
    // A second replaces the first.
    window.setCompletionAction(js.evaluate(QStringLiteral("(function() { ran += 'second'; })")));
    window.runCompletionAction();
    EXPECT_EQ(js.globalObject().property(QStringLiteral("ran")).toString(),
              QStringLiteral("second"));
    EXPECT_FALSE(window.HasCompletionAction());
    // Run once only; a cleared action never runs.
    window.runCompletionAction();
    window.setCompletionAction(js.evaluate(QStringLiteral("(function() { ran += 'third'; })")));
    window.clearCompletionAction();
    window.runCompletionAction();
    EXPECT_EQ(js.globalObject().property(QStringLiteral("ran")).toString(),
              QStringLiteral("second"));
    // Four changes of the flag: the first set, the run, the third set and the clear; replacing an
    // action while one is held, and running with none held, do not count.
    EXPECT_EQ(held.count(), 4);
}

TEST(MainWindowTexts, TimeLatencyOpenFailureAndExportFormat) {
    EXPECT_EQ(MainWindowViewModel::formattedTime(0.0), QStringLiteral("00:00:00.000"));
    // 3723.0456 s is 1 h, 2 min and 3.0456 s, shown with milliseconds rounded to 046.
    EXPECT_EQ(MainWindowViewModel::formattedTime(3723.0456), QStringLiteral("01:02:03.046"));
    EXPECT_EQ(MainWindowViewModel::formattedTime(59.9996), QStringLiteral("00:00:59.000"));
    // A negative time shows as zero.
    EXPECT_EQ(MainWindowViewModel::formattedTime(-1.0), QStringLiteral("00:00:00.000"));
    // 256 frames at 44100 Hz is about 5.805 ms, shown as 5.8; a rate of 0 gives 0.0 ms.
    EXPECT_EQ(MainWindowViewModel::latencyText(256, 44100), QStringLiteral("5.8 ms"));
    EXPECT_EQ(MainWindowViewModel::latencyText(256, 0), QStringLiteral("0.0 ms"));
    // Takes are written at the device's rate.
    EXPECT_EQ(MainWindowViewModel::recordingFormatText(44100),
              QStringLiteral("WAV, 44.1 kHz, 16 bits per sample"));
    // Whole kilohertz are written without a decimal, and a rate of 0 gives the text used when the
    // rate is not known.
    EXPECT_EQ(MainWindowViewModel::recordingFormatText(48000),
              QStringLiteral("WAV, 48 kHz, 16 bits per sample"));
    EXPECT_EQ(MainWindowViewModel::recordingFormatText(0),
              QStringLiteral("WAV, 16 bits per sample, at the audio device's sample rate"));

    const QUrl url(QStringLiteral("file:///shows/a.morvane"));
    // Code 1001 adds the corrupted line, with any detail given in parentheses; 1002 asks for a
    // newer version; any other code, such as 7, gives only the first line. The path shown is the
    // URL's local file path.
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(1001, url),
              QStringLiteral("Failed to open project at \"/shows/a.morvane\".\n"
                             "This project may be corrupted."));
    EXPECT_EQ(
        MainWindowViewModel::openFailureMessage(1001, url, QStringLiteral("Empty: no JSON found")),
        QStringLiteral("Failed to open project at \"/shows/a.morvane\".\n"
                       "This project may be corrupted (Empty: no JSON found)."));
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(1002, url),
              QStringLiteral("Failed to open project at \"/shows/a.morvane\".\n"
                             "This project requires a newer version of Morvane."));
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(7, url),
              QStringLiteral("Failed to open project at \"/shows/a.morvane\"."));

    // A count of 0 returns the message unchanged, 1 adds a sentence spelled with One, and higher
    // counts use the number and the plural.
    EXPECT_EQ(MainWindowViewModel::unreadableSourcesMessage(QStringLiteral("A."), 0),
              QStringLiteral("A."));
    EXPECT_EQ(MainWindowViewModel::unreadableSourcesMessage(QStringLiteral("A."), 1),
              QStringLiteral("A.\nOne more audio file cannot be read either."));
    EXPECT_EQ(MainWindowViewModel::unreadableSourcesMessage(QStringLiteral("A."), 3),
              QStringLiteral("A.\n3 more audio files cannot be read either."));

    // Only the formats shown pass; FLAC is refused.
    EXPECT_TRUE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("MP3")));
    EXPECT_TRUE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("WAV")));
    EXPECT_FALSE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("FLAC")));
}

// The save and export dialogs start with a name: the untitled one in the music
// folder, then the project's own.
TEST_F(MainWindowTest, FileDialogsSuggestTheProjectsName) {
    // Before any save, both suggested names are untitled and lie in the user's music folder.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    EXPECT_EQ(window.suggestedProjectPath(), music + QStringLiteral("/Untitled Project.morvane"));
    EXPECT_EQ(window.suggestedExportPath(QStringLiteral("MP3")),
              music + QStringLiteral("/Untitled Export.mp3"));
    const QString gone = QStringLiteral("/no-such-folder/a.wav");
    // With no saved project and a folder that does not exist, there is nowhere to suggest, so the
    // result is empty.
    EXPECT_EQ(window.suggestedLocatePath(gone), QString());
    const QString show = dir.path() + QStringLiteral("/Show.morvane");
    project->saveProjectTo(QUrl::fromLocalFile(show), true);
    // After a save, the project suggestion is the saved path itself.
    EXPECT_EQ(window.suggestedProjectPath(), show);
    // A missing file is looked for where it was, or beside the project.
    EXPECT_EQ(window.suggestedLocatePath(gone), dir.path());
    const QString takes = dir.path() + QStringLiteral("/takes");
    QDir().mkpath(takes);
    // When the missing file's own folder exists, that folder is suggested instead of the
    // project's.
    EXPECT_EQ(window.suggestedLocatePath(takes + QStringLiteral("/a.wav")), takes);
    // Export names take the project's base name, with the format in lower case as the suffix.
    EXPECT_EQ(window.suggestedExportPath(QStringLiteral("WAV")),
              dir.path() + QStringLiteral("/Show.wav"));
    EXPECT_EQ(window.suggestedExportPath(QStringLiteral("MP3")),
              dir.path() + QStringLiteral("/Show.mp3"));
}

// Qt's own dialog, titled, its suggested name selected so that typing replaces
// it, and its filter matching any letter case.
TEST_F(MainWindowTest, TheFileChooserStartsAtItsSuggestionAndMatchesAnyCase) {
    FileChooser save;
    save.setProperty("title", QStringLiteral("Save Project"));
    save.setProperty("saving", true);
    save.setProperty("defaultSuffix", QStringLiteral("morvane"));
    save.setProperty("suggestedPath", dir.path() + QStringLiteral("/Untitled Project.morvane"));
    // The properties are set before open(); open() builds the Qt dialog, which Dialog() then
    // returns.
    save.open();
    QFileDialog* dialog = save.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(save.IsVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Project"));
    // The dialog starts in the folder of the suggested path.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(dir.path()).absolutePath());
    // fileNameEdit and listView are object names of children of Qt's widget-based file dialog,
    // used here to read what the user would see.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Untitled Project.morvane"));
    EXPECT_EQ(name->selectedText(), name->text());
    QSignalSpy accepted(&save, &FileChooser::accepted);
    name->setText(QStringLiteral("Episode"));
    // Invoking the accept slot acts as the user's confirmation; the chooser adds the default
    // suffix, so Episode becomes Episode.morvane in the dialog's folder, and the chooser hides.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toUrl(),
              QUrl::fromLocalFile(dir.path() + QStringLiteral("/Episode.morvane")));
    EXPECT_FALSE(save.IsVisible());
    // Opened again, it starts from its suggestion, selected, not from the last
    // path: what is typed replaces the name rather than being appended to it.
    save.open();
    name = save.Dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Untitled Project.morvane"));
    EXPECT_EQ(name->selectedText(), name->text());
    save.close();

    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("audio")));
    // Empty files: two with upper or mixed case audio extensions, one lower case, and one that is
    // not audio.
    for (const char* file : {"upper.WAV", "lower.wav", "mixed.Mp3", "notes.txt"}) {
        QFile touch(folder.filePath(QStringLiteral("audio/") + QLatin1String(file)));
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    }
    FileChooser opener;
    opener.setProperty("nameFilters", QStringList{QStringLiteral("Audio files (*.wav *.mp3)")});
    // A folder given as the suggested path opens the dialog inside it.
    opener.setProperty("suggestedPath", folder.filePath(QStringLiteral("audio")));
    opener.open();
    auto* list = opener.Dialog()->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    const auto shown = [&] {
        QStringList names;
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
            names << model->index(row, 0, list->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    const QStringList audio{QStringLiteral("lower.wav"), QStringLiteral("mixed.Mp3"),
                            QStringLiteral("upper.WAV")};
    // The dialog's list fills in after opening, so it is polled until it shows exactly the three
    // audio files, whatever the case of their extensions, with notes.txt hidden; on failure the
    // names shown are printed.
    EXPECT_TRUE(TickUntil([&] { return shown() == audio; })) << shown().join(' ').toStdString();
    opener.close();
    EXPECT_FALSE(opener.IsVisible());
}

}  // namespace
}  // namespace quorvin::marnic::test
