/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include "app_files.h"
#include "exporter.h"

namespace morvane::session {
class Session;
}

namespace quorvin::marnic {

class ProjectViewModel;

// The export as the window shows it (the QML property Project.exporter): the
// footer's progress bar and its Cancel, and the export window's choices handed to
// the session, which does the work. How an export ended is said in a dialog or
// the footer, through the project's message signals. Main thread only.
class ExportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")
    // 0 to 1 while an export runs, -1 otherwise.
    Q_PROPERTY(double progress READ GetProgress WRITE SetProgress NOTIFY progressChanged)
    // The choices the export window starts from: the project's last export, else
    // the last export made in any project. They change when a project opens, is
    // created or is exported.
    Q_PROPERTY(QString chosenFormat READ GetChosenFormat NOTIFY choicesChanged)  // "MP3", "WAV"
    Q_PROPERTY(int chosenSampleRate READ GetChosenSampleRate NOTIFY choicesChanged)
    Q_PROPERTY(int chosenChannelCount READ GetChosenChannelCount NOTIFY choicesChanged)
    Q_PROPERTY(int chosenLoudnessTarget READ GetChosenLoudnessTarget NOTIFY choicesChanged)
    Q_PROPERTY(bool chosenJsonChapters READ GetChosenJsonChapters NOTIFY choicesChanged)

public:
    ExportViewModel(morvane::session::Session& session, ProjectViewModel& project);

    // loudness_target: the integrated loudness to normalise to in LUFS (-16, -19,
    // -23), 0 for none; json_chapters: also write "<name>.chapters.json". Nothing
    // while recording or while another export runs. Answers why it did not start
    // (said to the user too), empty when it started: a file the project plays is
    // never written over, and the export window stays for another name.
    Q_INVOKABLE QString start(const QUrl& file_url, const QString& format, int sample_rate,
                              int channel_count, int loudness_target = 0,
                              bool json_chapters = false);
    // Stops the export under way; its partly written file is removed.
    Q_INVOKABLE void cancel();

    double GetProgress() const { return progress_; }
    QString GetChosenFormat() const {
        return Choices().mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV");
    }
    int GetChosenSampleRate() const { return Choices().sample_rate; }
    int GetChosenChannelCount() const { return Choices().channel_count; }
    int GetChosenLoudnessTarget() const { return Choices().loudness_target; }
    bool GetChosenJsonChapters() const { return Choices().json_chapters; }
    // Another project is shown: its own choices now.
    void ProjectReloaded() { Q_EMIT choicesChanged(); }
    void SetProgress(double value);

    // What the session tells of the export under way.
    void Progressed(double progress) { SetProgress(progress); }
    void Finished(const morvane::session::ExportResult& result);

Q_SIGNALS:
    void progressChanged();
    void choicesChanged();

private:
    ExportChoiceSettings Choices() const;

    morvane::session::Session& session_;
    ProjectViewModel& project_;
    double progress_ = -1.0;
};

}  // namespace quorvin::marnic
