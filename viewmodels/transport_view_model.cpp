// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport_view_model.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app_files.h"
#include "c_strings.h"
#include "clip_walk.h"
#include "dovren.h"
#include "project_view_model.h"
#include "session.h"
#include "tolvik.h"

namespace quorvin::marnic {

// Only references are held, so the session and the project must outlive this object.
TransportViewModel::TransportViewModel(morvane::session::Session& session,
                                       ProjectViewModel& project)
    : session_(session), project_(project) {}

bool TransportViewModel::IsPlaying() const {
    return session_.Playing();
}

bool TransportViewModel::IsRecording() const {
    return session_.Recording();
}

void TransportViewModel::startPlayback() {
    session_.Play();
}

void TransportViewModel::stopPlayback() {
    session_.Stop();
}

// The session returns the position it actually took; that value, not the requested one, is shown
// and announced.
void TransportViewModel::MoveTo(double seconds) {
    playhead_ = session_.MovePlayhead(seconds);
    Q_EMIT playheadPositionInSecondsChanged();
}

// This changes only what is shown; the session's playhead is not moved.
void TransportViewModel::ShowPlayhead(double seconds) {
    if (seconds == playhead_)  // a NaN counts as a change
        return;
    playhead_ = seconds;
    Q_EMIT playheadPositionInSecondsChanged();
}

void TransportViewModel::SetPlayheadPositionInSeconds(double seconds) {
    if (IsRecording())
        return;
    MoveTo(seconds);
}

// An infinite or NaN step is ignored, and the result is clamped at zero. For example, a playhead
// at 1.5 nudged by -4 goes to 0.
void TransportViewModel::nudgePlayhead(double seconds) {
    if (IsRecording() || !std::isfinite(seconds))
        return;
    MoveTo(std::max(0.0, playhead_ + seconds));
}

// std::exchange hands back the old value, so setting the same mode again emits nothing.
void TransportViewModel::SetPlayheadFollowModeOn(bool on) {
    if (std::exchange(followModeOn_, on) == on)
        return;
    Q_EMIT playheadFollowModeOnChanged();
    Q_EMIT keepsPlayheadInViewChanged();
}

void TransportViewModel::togglePlayheadFollowModeOn() {
    SetPlayheadFollowModeOn(!followModeOn_);
}

// Follow mode is switched off only while the transport runs; when stopped it stays as it is.
void TransportViewModel::turnOffPlayheadFollowModeIfNeeded() {
    if (IsPlaying() || IsRecording())
        SetPlayheadFollowModeOn(false);
}

void TransportViewModel::startRecording() {
    // One counter for the whole process: two takes started within one second still
    // get different names.
    static std::uint64_t counter = 0;
    QString path;
    const QString folder = recordings_folder_path();
    // With no folder the path stays empty and the session still decides. NoFolder is one of its
    // refusals.
    if (!folder.isEmpty()) {
        path = folder +
               QStringLiteral("Recording-%1-%2.wav")
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
                   .arg(++counter);
    }
    // recordingWillStart is emitted only through the callback given to the session.
    // recordingDidStart and the input check follow only when nothing was refused.
    const std::optional<morvane::session::RecordRefusal> refused =
        session_.StartRecording(to_utf8(path), [this] { Q_EMIT recordingWillStart(); });
    if (!refused) {
        Q_EMIT recordingDidStart();
        WarnOfMissingInputs();
        return;
    }
    QString refusal;
    switch (*refused) {
        case morvane::session::RecordRefusal::NoDevice:
            refusal = QString::fromUtf8(kNoAudioDeviceMessage);
            break;
        case morvane::session::RecordRefusal::NoArmedTrack:
            refusal =
                QStringLiteral("Recording needs an armed track: arm one with its record button.");
            break;
        case morvane::session::RecordRefusal::NoFolder:
            refusal = QStringLiteral(
                "Recording could not start: the recordings folder could not be created.");
            break;
        case morvane::session::RecordRefusal::DeviceRefused:
            refusal =
                QStringLiteral("Recording could not start: the audio device did not accept it.");
            break;
    }
    Q_EMIT project_.promptMessageOccurred(PromptMessageType::Warn, refusal);
}

// The leveller gets the ids of the clips that were takes when the stop began, after undo has been
// refreshed.
void TransportViewModel::stopRecording() {
    // The takes stop being takes once stopped: they are found first.
    std::vector<std::uint64_t> takes;
    DovrenController& controller = project_.GetDataModelController();
    morvane::session::ForEachClip(controller, [&](std::uint64_t, std::uint64_t clip) {
        if (dovren_clip_is_recording(&controller, clip))
            takes.push_back(clip);
    });
    Q_EMIT recordingWillStop();
    session_.StopRecording();
    // The session stopped the transport and left the playhead at the take's end.
    ShowPlayhead(dovren_project_get_playhead_position_in_seconds(&controller));
    Q_EMIT recordingDidStop();
    project_.RefreshUndoState();
    project_.GetLeveller()->LevelRecorded(takes);
}

namespace {

QString TrackName(DovrenController& controller, std::uint64_t track) {
    return q_string_from_owning_c_string(dovren_track_copy_name(&controller, track),
                                         &dovren_c_string_release);
}

}  // namespace

// Each armed track adds at most one warning, for its first input past the device's count. All the
// warnings go out as one prompt joined by spaces. For example, with 2 inputs and a track on {2,
// 3}, the warning names input 3.
void TransportViewModel::WarnOfMissingInputs() {
    DovrenController& controller = project_.GetDataModelController();
    const std::uint16_t available =
        tolvik_audio_engine_get_input_channel_count(&project_.GetAudioEngine());
    QStringList warnings;
    using morvane::session::ForEachArmedTrack;
    ForEachArmedTrack(
        controller, [&](std::uint64_t, std::uint64_t track, std::span<const std::uint16_t> inputs) {
            for (const std::uint16_t input : inputs) {
                if (input >= available) {
                    warnings.append(
                        QStringLiteral("Input %1 is not on this device: %2 records silence.")
                            .arg(input + 1)
                            .arg(TrackName(controller, track)));
                    break;
                }
            }
        });
    if (!warnings.isEmpty())
        Q_EMIT project_.promptMessageOccurred(PromptMessageType::Warn,
                                              warnings.join(QLatin1Char(' ')));
}

void TransportViewModel::WatchInput() {
    // -70 dBFS: quieter than any microphone's own noise, so nothing is arriving
    // (a muted interface, the wrong device, a cable out).
    constexpr float kSilence = 3.1623e-4f;
    TolvikAudioEngine& engine = project_.GetAudioEngine();
    DovrenController& controller = project_.GetDataModelController();
    QList<int> silentIds;
    QStringList silentNames;
    // A track counts as silent when even the loudest of its inputs stays under the threshold.
    // Outside recording the list stays empty, and everything is reset.
    if (IsRecording()) {
        morvane::session::ForEachArmedTrack(controller, [&](std::uint64_t, std::uint64_t track,
                                                            std::span<const std::uint16_t> inputs) {
            float peak = 0.0f;
            for (const std::uint16_t input : inputs)
                peak = std::max(
                    peak, tolvik_audio_engine_get_input_channel_peak_magnitude(&engine, input));
            if (peak >= kSilence)
                return;
            silentIds.append(static_cast<int>(track));
            silentNames.append(TrackName(controller, track));
        });
    }
    if (silentIds.isEmpty()) {
        silentInputClock_.invalidate();
        silentTrackIds_.clear();
        if (std::exchange(inputSilent_, false))
            Q_EMIT inputSilentChanged();
        return;
    }
    // The clock starts at the first call that finds silence; the warning waits until
    // silentInputDelayMs_ has passed since then.
    if (!silentInputClock_.isValid())
        silentInputClock_.start();
    if (inputSilent_) {
        // Said once; the marks follow the tracks that stay silent.
        if (std::exchange(silentTrackIds_, silentIds) != silentIds)
            Q_EMIT inputSilentChanged();
        return;
    }
    if (silentInputClock_.elapsed() < silentInputDelayMs_)
        return;
    inputSilent_ = true;
    silentTrackIds_ = silentIds;
    Q_EMIT inputSilentChanged();
    // Nameless tracks are dropped from the text but still counted. For example, 3 silent tracks
    // give "No signal on the inputs of 3 tracks", and 2 nameless ones give "No signal on the
    // input".
    silentNames.removeAll(QString());
    QString message;
    if (silentIds.size() > 2)
        message = QStringLiteral("No signal on the inputs of %1 tracks").arg(silentIds.size());
    else if (silentNames.isEmpty())
        message = QStringLiteral("No signal on the input");
    else if (silentNames.size() == 1)
        message = QStringLiteral("No signal on %1's input").arg(silentNames.front());
    else
        message = QStringLiteral("No signal on the inputs of %1")
                      .arg(silentNames.join(QStringLiteral(" and ")));
    Q_EMIT project_.promptMessageOccurred(PromptMessageType::Warn, message);
}

}  // namespace quorvin::marnic
