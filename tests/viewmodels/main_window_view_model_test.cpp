// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJSEngine>
#include <QSignalSpy>

#include "main_window_view_model.h"
#include "view_model_fixture.h"

namespace quorvin::marnic::test {
namespace {

struct Transport {
    bool playing;
    bool recording;
};

class MainWindowTest : public ViewModelTest {
protected:
    MainWindowTest() { window.SetProject(project.get()); }

    // Brings the transport to `state` through the project itself.
    void Reach(Transport state) {
        if (state.recording)
            project->startRecording();
        if (state.playing)
            project->startPlayback();
        ASSERT_EQ(project->GetIsPlaying(), state.playing);
        ASSERT_EQ(project->GetIsRecording(), state.recording);
    }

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
        {"record while taking stops the take only", {true, true}, true, {true, false}},
    };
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
            project->stopRecording();
        if (project->GetIsPlaying())
            project->stopPlayback();
    }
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
    EXPECT_EQ(held.count(), 4);
}

TEST(MainWindowTexts, TimeLatencyOpenFailureAndExportFormat) {
    EXPECT_EQ(MainWindowViewModel::formattedTime(0.0), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(MainWindowViewModel::formattedTime(3723.0456), QStringLiteral("01:02:03.046"));
    EXPECT_EQ(MainWindowViewModel::formattedTime(59.9996), QStringLiteral("00:00:59.000"));
    EXPECT_EQ(MainWindowViewModel::formattedTime(-1.0), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(MainWindowViewModel::latencyText(256, 44100), QStringLiteral("5.8 ms"));
    EXPECT_EQ(MainWindowViewModel::latencyText(256, 0), QStringLiteral("0.0 ms"));

    const QUrl url(QStringLiteral("file:///shows/a.morvane"));
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(1001, url),
              QStringLiteral("Failed to open project at \"file:///shows/a.morvane\".\n"
                             "This project may be corrupted."));
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(1002, url),
              QStringLiteral("Failed to open project at \"file:///shows/a.morvane\".\n"
                             "This project requires a newer version of Morvane."));
    EXPECT_EQ(MainWindowViewModel::openFailureMessage(7, url),
              QStringLiteral("Failed to open project at \"file:///shows/a.morvane\"."));

    EXPECT_TRUE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("MP3")));
    EXPECT_TRUE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("WAV")));
    EXPECT_FALSE(MainWindowViewModel::isExportFormatSupported(QStringLiteral("FLAC")));
}

}  // namespace
}  // namespace quorvin::marnic::test
