/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "project_view_model.h"
#include "track_list_view_model.h"

namespace quorvin::marnic {

// What the main window decides rather than declares: the transport buttons'
// toggles, the one pending action behind the unsaved-changes dialog, and the
// texts the window and its secondary windows compute from the project's state.
class MainWindowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvin::marnic::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY
                   projectChanged)
    Q_PROPERTY(bool hasCompletionAction READ HasCompletionAction NOTIFY hasCompletionActionChanged)

public:
    explicit MainWindowViewModel(QObject* parent = nullptr);

    ProjectViewModel* GetProject() const { return project_; }
    void SetProject(ProjectViewModel* project);
    bool HasCompletionAction() const { return completionAction_.isCallable(); }

    // The play button and "Play"/"Stop": stopping while recording ends the take too.
    Q_INVOKABLE void togglePlayback();
    // The record button and "Start Recording"/"Stop Recording": a take started
    // from rest also starts playback; stopping a take leaves playback running.
    Q_INVOKABLE void toggleRecording();

    // "Select All From Playhead": on every track, the clips from the playhead on.
    Q_INVOKABLE void selectClipsFromPlayhead(quorvin::marnic::TrackListViewModel* tracks);

    // The action that runs once the unsaved-changes dialog is settled. One is
    // held at a time: a second replaces the first (and says so in the log).
    Q_INVOKABLE void setCompletionAction(const QJSValue& action);
    // Runs the held action, if any, and forgets it.
    Q_INVOKABLE void runCompletionAction();
    Q_INVOKABLE void clearCompletionAction();

    // Whether a footer message of `type` (a PromptMessageType) hides itself.
    Q_INVOKABLE static bool isTransientMessage(int type);
    // Once a menu of `menuBar` has closed and none is open: takes the bar out of
    // the mode in which hovering a title opens its menu. Qt leaves it in that mode
    // when Escape closes a menu under the pointer, and the next click on a title
    // then closes the menu the hover opened.
    Q_INVOKABLE static void leaveMenuBarIfClosed(QObject* menuBar);
    // A warning is shown in the warning colour (a missing signal, a failed device).
    Q_INVOKABLE static bool isWarningMessage(int type);
    // Whether opening a project ended in `state` (a ProjectFileIOState) well.
    Q_INVOKABLE static bool isOpenSuccess(int state);
    // The alert's message when opening `url` ended in `state` (a ProjectFileIOState).
    // What takes are written as at the device's sample rate, e.g.
    // "WAV, 48 kHz, 16 bits per sample".
    Q_INVOKABLE static QString recordingFormatText(int sampleRate);
    // Names the file and, when known, why it could not be opened.
    Q_INVOKABLE static QString openFailureMessage(int state, const QUrl& url,
                                                  const QString& reason = QString());
    // The first unreadable audio file's message, and how many more there are: one
    // dialog for a project whose folder moved.
    Q_INVOKABLE static QString unreadableSourcesMessage(const QString& first, int more);
    // The title of that message: a file that is gone is not found, not failed.
    Q_INVOKABLE static QString unreadableSourceTitle(const QString& source);
    // hh:mm:ss.mmm of a playhead position, each field zero-padded.
    Q_INVOKABLE static QString formattedTime(double seconds);
    // A latency in samples as milliseconds with one decimal, e.g. "5.8 ms".
    Q_INVOKABLE static QString latencyText(int samples, int samplesPerSecond);
    // Where the save dialog starts: the project's own file once it has one,
    // otherwise "Untitled Project" in the music folder.
    Q_INVOKABLE QString suggestedProjectPath() const;
    // Where the export dialog starts for `format` ("MP3" or "WAV"): the
    // project's name beside it with the format's suffix, otherwise "Untitled
    // Export" in the music folder.
    Q_INVOKABLE QString suggestedExportPath(const QString& format) const;
    // Where to look for the missing audio file `source`: its folder when that is
    // still there, otherwise the project's folder ("" for wherever the dialog was).
    Q_INVOKABLE QString suggestedLocatePath(const QString& source) const;
    // Whether the export window's format can be exported; logs the refusal.
    Q_INVOKABLE static bool isExportFormatSupported(const QString& format);

Q_SIGNALS:
    void projectChanged();
    void hasCompletionActionChanged();

private:
    QPointer<ProjectViewModel> project_;
    QJSValue completionAction_;
};

}  // namespace quorvin::marnic
