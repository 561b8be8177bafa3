/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>

namespace morvane::session {
class Session;
}

namespace quorvin::marnic {

class ProjectViewModel;

// Play, stop and record as the window shows them (the QML property
// Project.transport): the playhead, whether it is followed, and the silence
// warning while recording. The session runs the transport; the project's tick
// brings the playhead and the engine's state changes here. Main thread only.
class TransportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the project.")
    Q_PROPERTY(bool isPlaying READ IsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isRecording READ IsRecording NOTIFY isRecordingChanged)
    // Writing it moves the playhead (not while recording).
    Q_PROPERTY(double playheadPositionInSeconds READ GetPlayheadPositionInSeconds WRITE
                   SetPlayheadPositionInSeconds NOTIFY playheadPositionInSecondsChanged)
    Q_PROPERTY(bool playheadFollowModeOn READ GetPlayheadFollowModeOn WRITE SetPlayheadFollowModeOn
                   NOTIFY playheadFollowModeOnChanged)
    // Whether the view scrolls to keep the playhead in sight: in follow mode, and
    // always while recording, so that the growing take never runs off screen.
    Q_PROPERTY(bool keepsPlayheadInView READ KeepsPlayheadInView NOTIFY keepsPlayheadInViewChanged)
    // While recording: an armed track's input has been silent (below -70 dBFS)
    // for a while, so its take is likely silent too. Each track says whether it is
    // one of them (GetSilentTrackIds).
    Q_PROPERTY(bool inputSilent READ IsInputSilent NOTIFY inputSilentChanged)

public:
    TransportViewModel(morvane::session::Session& session, ProjectViewModel& project);

    bool IsPlaying() const;
    bool IsRecording() const;
    double GetPlayheadPositionInSeconds() const { return playhead_; }
    void SetPlayheadPositionInSeconds(double seconds);
    bool GetPlayheadFollowModeOn() const { return followModeOn_; }
    bool KeepsPlayheadInView() const { return followModeOn_ || IsRecording(); }
    void SetPlayheadFollowModeOn(bool on);
    bool IsInputSilent() const { return inputSilent_; }
    QList<int> GetSilentTrackIds() const { return silentTrackIds_; }

    Q_INVOKABLE void startPlayback();
    Q_INVOKABLE void stopPlayback();
    // A refused start says why in the footer: pressing record never does nothing
    // without a word.
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    // Moves the playhead by `seconds` (back when negative, never before the start);
    // nothing while recording.
    Q_INVOKABLE void nudgePlayhead(double seconds);
    Q_INVOKABLE void togglePlayheadFollowModeOn();
    // A user scrolling away while the playhead runs takes the view over.
    Q_INVOKABLE void turnOffPlayheadFollowModeIfNeeded();

    // Moves the playhead to `seconds`, recording or not (edits that place it).
    void MoveTo(double seconds);
    // Shows the playhead where the model has it (the tick, a project opened).
    void ShowPlayhead(double seconds);
    // The engine started or stopped playing or recording.
    void PlayingChanged() { Q_EMIT isPlayingChanged(); }
    void RecordingChanged() {
        Q_EMIT isRecordingChanged();
        Q_EMIT keepsPlayheadInViewChanged();
    }
    // The tick: warns once when a recording's input stays silent.
    void WatchInput();
    // How long a recording's input must stay silent before the warning.
    void SetSilentInputWarningDelay(int milliseconds) { silentInputDelayMs_ = milliseconds; }

Q_SIGNALS:
    void isPlayingChanged();
    void isRecordingChanged();
    void playheadPositionInSecondsChanged();
    void playheadFollowModeOnChanged();
    void keepsPlayheadInViewChanged();
    void inputSilentChanged();
    // Around a take's start and end: the lanes let go of and take up the clips
    // the take changes.
    void recordingWillStart();
    void recordingDidStart();
    void recordingWillStop();
    void recordingDidStop();

private:
    // Tells the user when an armed track's input is not on the open device.
    void WarnOfMissingInputs();
    morvane::session::Session& session_;
    ProjectViewModel& project_;
    double playhead_ = 0.0;
    bool followModeOn_ = false;
    bool inputSilent_ = false;
    QList<int> silentTrackIds_;
    int silentInputDelayMs_ = 3000;
    QElapsedTimer silentInputClock_;
};

}  // namespace quorvin::marnic
