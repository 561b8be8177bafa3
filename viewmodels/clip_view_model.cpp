// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_view_model.h"

#include <QFileInfo>
#include <utility>

#include "c_strings.h"
#include "clip_gain_scale.h"
#include "dovren.h"
#include "session.h"

namespace quorvin::marnic {

namespace {

// The length a fade gets when the user resets it: short enough to be inaudible,
// long enough to avoid a click at the clip's edge.
constexpr double kDefaultFadeSeconds = 0.003;

}  // namespace

// sourceAudioId_ is read once here and never again. shown_ is the snapshot that update() compares
// against to decide which change signals to emit.
ClipViewModel::ClipViewModel(DovrenController& controller, int clip_id, QObject* parent)
    : QObject(parent),
      controller_(controller),
      clipId_(clip_id),
      sourceAudioId_(q_string_from_owning_c_string(
          dovren_clip_get_source_audio_id(&controller, static_cast<std::uint64_t>(clip_id)),
          &dovren_c_string_release)),
      shown_(dovren_clip_get_state(&controller, static_cast<std::uint64_t>(clip_id))) {}

// Returns the cached id, which ClipListViewModel uses as the key of rowsBySource_ when routing
// buffer updates.
QString ClipViewModel::GetSourceAudioId() const {
    return sourceAudioId_;
}
// Unlike the source id, these getters read the engine on every call. A property read between
// update() calls therefore already sees new values; update() only decides which signals fire.
double ClipViewModel::GetSourceAudioDuration() const {
    return dovren_clip_get_source_audio_duration(&controller_, clipId_);
}
double ClipViewModel::GetSourceRegionStart() const {
    return dovren_clip_get_source_region(&controller_, clipId_).from;
}
double ClipViewModel::GetSourceRegionEnd() const {
    return dovren_clip_get_source_region(&controller_, clipId_).to;
}
double ClipViewModel::GetTrackRegionStart() const {
    return dovren_clip_get_track_region(&controller_, clipId_).from;
}
double ClipViewModel::GetTrackRegionEnd() const {
    return dovren_clip_get_track_region(&controller_, clipId_).to;
}
double ClipViewModel::GetFadeInDuration() const {
    return dovren_clip_get_fade_in_duration(&controller_, clipId_);
}
double ClipViewModel::GetFadeOutDuration() const {
    return dovren_clip_get_fade_out_duration(&controller_, clipId_);
}
double ClipViewModel::GetGainDb() const {
    return dovren_clip_get_gain_db(&controller_, clipId_);
}
QString ClipViewModel::GetGainText() const {
    return ClipGainScale::Text(GetGainDb());
}
bool ClipViewModel::GetIsSelected() const {
    return dovren_clip_is_selected(&controller_, clipId_);
}
bool ClipViewModel::GetIsRecording() const {
    return dovren_clip_is_recording(&controller_, clipId_);
}

// The tooltip is the file-name part of the source id. A second line is appended only when the
// engine reports at least one dropout; the engine also fills `lost` for the text.
QString ClipViewModel::GetToolTip() const {
    QString tip = QFileInfo(GetSourceAudioId()).fileName();
    double lost = 0.0;
    const std::uint32_t dropouts = dovren_clip_get_dropouts(&controller_, clipId_, &lost);
    if (dropouts > 0) {
        tip += QStringLiteral("\n%1 while it was recorded")
                   .arg(QString::fromStdString(morvane::session::DropoutsText({dropouts, lost})));
    }
    return tip;
}

// std::exchange stores the new snapshot and hands back the previous one, so each signal fires only
// for a field that differs.
bool ClipViewModel::update() {
    const DovrenClipState now = dovren_clip_get_state(&controller_, clipId_);
    const DovrenClipState before = std::exchange(shown_, now);
    if (now.source_region.from != before.source_region.from)
        Q_EMIT sourceRegionStartChanged();
    if (now.source_region.to != before.source_region.to)
        Q_EMIT sourceRegionEndChanged();
    if (now.track_region.from != before.track_region.from)
        Q_EMIT trackRegionStartChanged();
    if (now.track_region.to != before.track_region.to)
        Q_EMIT trackRegionEndChanged();
    if (now.fade_in_duration != before.fade_in_duration)
        Q_EMIT fadeInDurationChanged();
    if (now.fade_out_duration != before.fade_out_duration)
        Q_EMIT fadeOutDurationChanged();
    if (now.gain_db != before.gain_db)
        Q_EMIT gainDbChanged();
    if (now.is_selected != before.is_selected)
        Q_EMIT isSelectedChanged();
    if (now.is_recording != before.is_recording)
        Q_EMIT isRecordingChanged();
    // True only when the clip's place on the track moved. ClipListViewModel::RefreshRows turns
    // that into dataChanged, while source region, fade, gain or selection changes return false.
    return now.track_region.from != before.track_region.from ||
           now.track_region.to != before.track_region.to;
}

// Writes through the controller, then update() emits whichever signals the new state differs in.
// The duration is passed on as given.
void ClipViewModel::adjustFadeIn(double duration) {
    dovren_controller_update_clip_fade_in(&controller_, clipId_, duration);
    update();
}
// Resets to the 0.003-second default, which goes through the same path as a dragged fade.
void ClipViewModel::resetFadeIn() {
    adjustFadeIn(kDefaultFadeSeconds);
}

void ClipViewModel::adjustFadeOut(double duration) {
    dovren_controller_update_clip_fade_out(&controller_, clipId_, duration);
    update();
}
void ClipViewModel::resetFadeOut() {
    adjustFadeOut(kDefaultFadeSeconds);
}

// These forward to ClipGainScale, so a caller holding a clip item gets the same line position,
// drag result and text as the list's setters.
double ClipViewModel::gainLinePosition(double gainDb) const {
    return ClipGainScale::LinePosition(gainDb);
}

double ClipViewModel::draggedGainDb(double startDb, double coarsePixelsUp,
                                    double finePixelsUp) const {
    return ClipGainScale::Dragged(startDb, coarsePixelsUp, finePixelsUp);
}

QString ClipViewModel::gainDbText(double gainDb) const {
    return ClipGainScale::Text(gainDb);
}

}  // namespace quorvin::marnic
