// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window_view_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQmlListReference>
#include <QStandardPaths>
#include <QtGlobal>
#include <cmath>

#include "enumerations.h"

namespace quorvin::marnic {

MainWindowViewModel::MainWindowViewModel(QObject* parent) : QObject(parent) {}

// Setting the same project again emits nothing. project_ is a QPointer, so a project that has been
// destroyed reads as null, and the methods below then return early or fall back.
void MainWindowViewModel::SetProject(ProjectViewModel* project) {
    if (project_ == project)
        return;
    project_ = project;
    Q_EMIT projectChanged();
}

// Maps the two transport flags to one step. At rest it starts playback, while playing it stops
// playback, and while playing and recording it stops playback first and then the take.
void MainWindowViewModel::togglePlayback() {
    if (!project_)
        return;
    const bool playing = project_->GetIsPlaying();
    const bool recording = project_->GetIsRecording();
    if (!playing && !recording) {
        project_->GetTransport()->startPlayback();
    } else if (playing && !recording) {
        project_->GetTransport()->stopPlayback();
    } else if (playing && recording) {
        project_->GetTransport()->stopPlayback();
        project_->GetTransport()->stopRecording();
    }
}

// At rest it starts a take and starts playback only if the project then reports recording. While
// playing it adds a take to the running playback. While doing both it ends only the take, so
// playback keeps going.
void MainWindowViewModel::toggleRecording() {
    if (!project_)
        return;
    const bool playing = project_->GetIsPlaying();
    const bool recording = project_->GetIsRecording();
    if (!playing && !recording) {
        project_->GetTransport()->startRecording();
        // A refused take (its reason is in the footer) does not start playback.
        if (project_->GetIsRecording())
            project_->GetTransport()->startPlayback();
    } else if (playing && !recording) {
        project_->GetTransport()->startRecording();
    } else if (playing && recording) {
        project_->GetTransport()->stopRecording();
    } else {
        // Recording without playback: the take is stopped and the case is logged as an error.
        project_->GetTransport()->stopRecording();
        qCritical("An unexcpeted case is that player is off and recorder is on.");
    }
}

// Rows 0 to the last index cover every track, e.g. 0 to 3 for four tracks. The playhead time is
// the start bound and -1 is passed as the other bound.
void MainWindowViewModel::selectClipsFromPlayhead(TrackListViewModel* tracks) {
    if (!project_ || tracks == nullptr)
        return;
    tracks->selectClips(0, tracks->GetNumberOfTracks() - 1,
                        project_->GetPlayheadPositionInSeconds(), -1, SelectionStyle::Mono);
}

// A callable already held only causes a log line; the new value replaces it anyway.
// hasCompletionActionChanged fires only when callability flips, so swapping one callable for
// another emits nothing, and a non-callable value counts as no action.
void MainWindowViewModel::setCompletionAction(const QJSValue& action) {
    if (completionAction_.isCallable())
        qCritical("resetting the completion handler may result in something unexpected");
    const bool had = HasCompletionAction();
    completionAction_ = action;
    if (had != HasCompletionAction())
        Q_EMIT hasCompletionActionChanged();
}

void MainWindowViewModel::runCompletionAction() {
    if (!completionAction_.isCallable())
        return;
    // Forgotten before it runs: the action may well set the next one.
    QJSValue action = completionAction_;
    completionAction_ = QJSValue();
    Q_EMIT hasCompletionActionChanged();
    // A JavaScript exception thrown by the action comes back as an error value. It is only logged,
    // and the action is not kept for another try.
    const QJSValue result = action.call();
    if (result.isError())
        qCritical("%s", qPrintable(result.toString()));
}

// With no callable held this neither clears nor emits anything.
void MainWindowViewModel::clearCompletionAction() {
    if (!completionAction_.isCallable())
        return;
    completionAction_ = QJSValue();
    Q_EMIT hasCompletionActionChanged();
}

// The int from QML is cast to PromptMessageType, and only TransientInfo answers true.
bool MainWindowViewModel::isTransientMessage(int type) {
    return static_cast<PromptMessageType>(type) == PromptMessageType::TransientInfo;
}

void MainWindowViewModel::leaveMenuBarIfClosed(QObject* menuBar) {
    if (menuBar == nullptr)
        return;
    const QQmlListReference menus(menuBar, "menus");
    for (qsizetype i = 0; i < menus.count(); ++i) {
        const QObject* menu = menus.at(i);
        if (menu != nullptr && menu->property("visible").toBool())
            return;  // another menu took over: the bar is rightly in its menu mode
    }
    // Up ends the menu mode (a no-op outside it), Escape then leaves the bar, as
    // the keys would if the user pressed them on a highlighted title.
    for (const int key : {Qt::Key_Up, Qt::Key_Escape}) {
        // Each key is sent as a press only, with no release. sendEvent delivers it synchronously,
        // so Up is handled before Escape is sent.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(menuBar, &press);
    }
}

// Only PromptMessageType::Warn answers true.
bool MainWindowViewModel::isWarningMessage(int type) {
    return static_cast<PromptMessageType>(type) == PromptMessageType::Warn;
}

// Only ProjectFileIOState::Success counts as opened; every other state is a failure.
bool MainWindowViewModel::isOpenSuccess(int state) {
    return static_cast<ProjectFileIOState>(state) == ProjectFileIOState::Success;
}

// A zero or negative rate means no device rate is known and gets the generic text. Otherwise the
// rate is shown in kHz with up to four significant digits: 48000 gives "48" and 44100 gives
// "44.1".
QString MainWindowViewModel::recordingFormatText(int sampleRate) {
    if (sampleRate <= 0)
        return QStringLiteral("WAV, 16 bits per sample, at the audio device's sample rate");
    return QStringLiteral("WAV, %1 kHz, 16 bits per sample")
        .arg(QString::number(sampleRate / 1000.0, 'g', 4));
}

// Local file URLs are shown as plain paths and others in URL form. Only FileCorrupted and
// AppOutdated add a second line; any other state names just the path. The reason is used only for
// FileCorrupted, and only when it is not empty.
QString MainWindowViewModel::openFailureMessage(int state, const QUrl& url, const QString& reason) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    QString message = QStringLiteral("Failed to open project at \"%1\".").arg(path);
    switch (static_cast<ProjectFileIOState>(state)) {
        case ProjectFileIOState::FileCorrupted:
            message += reason.isEmpty()
                           ? QStringLiteral("\nThis project may be corrupted.")
                           : QStringLiteral("\nThis project may be corrupted (%1).").arg(reason);
            break;
        case ProjectFileIOState::AppOutdated:
            message += QStringLiteral("\nThis project requires a newer version of Morvane.");
            break;
        default:
            break;
    }
    return message;
}

QString MainWindowViewModel::formattedTime(double seconds) {
    // A position is never negative or endless; a bad value shows as zero rather
    // than as garbage digits.
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    // Worked example: 3725.5 s gives whole 3725, hours 1, minutes 62 % 60 = 2, secs 5, millis
    // 3725500 % 1000 = 500, shown as "01:02:05.500". Hours are padded to two digits and grow wider
    // past 99.
    const auto whole = static_cast<long long>(std::floor(seconds));
    const long long hours = whole / 3600;
    const long long minutes = (whole / 60) % 60;
    const long long secs = whole % 60;
    const long long millis = std::llround(seconds * 1000.0) % 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

// 256 samples at 44100 per second give 5.80… and show as "5.8 ms". A zero or negative rate gives
// "0.0 ms" instead of dividing.
QString MainWindowViewModel::latencyText(int samples, int samplesPerSecond) {
    const double milliseconds =
        samplesPerSecond > 0 ? 1000.0 * samples / static_cast<double>(samplesPerSecond) : 0.0;
    return QString::number(milliseconds, 'f', 1) + QStringLiteral(" ms");
}

bool MainWindowViewModel::isExportFormatSupported(const QString& format) {
    // Only the exact uppercase spellings pass here, unlike suggestedExportPath, which compares
    // case-insensitively.
    if (format == QStringLiteral("MP3") || format == QStringLiteral("WAV"))
        return true;
    qCritical("unsupported format: %s", qPrintable(format));
    return false;
}

namespace {

// The platform's writable music folder as Qt reports it; both untitled suggestions below start
// from it.
QString music_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

}  // namespace

QString MainWindowViewModel::suggestedProjectPath() const {
    // Only a local-file load path counts. A project never saved, or a missing project, falls back
    // to the untitled name.
    const QString saved = project_ ? project_->GetProjectLoadPath().toLocalFile() : QString();
    if (!saved.isEmpty())
        return saved;
    return music_folder() + QStringLiteral("/Untitled Project.morvane");
}

QString MainWindowViewModel::suggestedExportPath(const QString& format) const {
    // Any format other than WAV, in any case, gets ".mp3".
    const QString suffix = format.compare(QStringLiteral("WAV"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral(".wav")
                               : QStringLiteral(".mp3");
    const QString saved = project_ ? project_->GetProjectLoadPath().toLocalFile() : QString();
    if (!saved.isEmpty()) {
        const QFileInfo project(saved);
        // completeBaseName drops only the last suffix: "/a/mix.v2.morvane" with "wav" gives
        // "/a/mix.v2.wav".
        return project.absolutePath() + QLatin1Char('/') + project.completeBaseName() + suffix;
    }
    return music_folder() + QStringLiteral("/Untitled Export") + suffix;
}

QString MainWindowViewModel::unreadableSourcesMessage(const QString& first, int more) {
    // A zero or negative count returns the first message unchanged. 1 uses the singular sentence,
    // and 3 gives "3 more audio files cannot be read either."
    if (more <= 0)
        return first;
    return first + (more == 1
                        ? QStringLiteral("\nOne more audio file cannot be read either.")
                        : QStringLiteral("\n%1 more audio files cannot be read either.").arg(more));
}

QString MainWindowViewModel::unreadableSourceTitle(const QString& source) {
    // Only existence is checked, so a file that exists but cannot be decoded is titled an import
    // failure.
    return QFileInfo::exists(source) ? QStringLiteral("File Import Failed")
                                     : QStringLiteral("Audio File Not Found");
}

QString MainWindowViewModel::suggestedLocatePath(const QString& source) const {
    const QFileInfo missing(source);
    // A relative source resolves against the current directory. When its folder is gone, the saved
    // project's folder is suggested, and an empty string is returned when there is none.
    if (missing.absoluteDir().exists())
        return missing.absolutePath();
    const QString saved = project_ ? project_->GetProjectLoadPath().toLocalFile() : QString();
    return saved.isEmpty() ? QString() : QFileInfo(saved).absolutePath();
}

}  // namespace quorvin::marnic
