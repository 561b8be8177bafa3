#include "clip_view_model.h"

#include "c_strings.h"
#include "dovren.h"

namespace quorvin::marnic {

namespace {

// The length a fade gets when the user resets it: short enough to be inaudible,
// long enough to avoid a click at the clip's edge.
constexpr double kDefaultFadeSeconds = 0.003;

}  // namespace

ClipViewModel::ClipViewModel(DovrenController& controller, int clip_id, QObject* parent)
    : QObject(parent), controller_(controller), clipId_(clip_id) {}

QString ClipViewModel::GetSourceAudioId() const {
    return q_string_from_owning_c_string(dovren_clip_get_source_audio_id(&controller_, clipId_),
                                         &dovren_c_string_release);
}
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
bool ClipViewModel::GetIsSelected() const {
    return dovren_clip_is_selected(&controller_, clipId_);
}
bool ClipViewModel::GetIsRecording() const {
    return dovren_clip_is_recording(&controller_, clipId_);
}

void ClipViewModel::update() {
    Q_EMIT sourceAudioIdChanged();
    Q_EMIT sourceRegionStartChanged();
    Q_EMIT sourceRegionEndChanged();
    Q_EMIT trackRegionStartChanged();
    Q_EMIT trackRegionEndChanged();
    Q_EMIT fadeInDurationChanged();
    Q_EMIT fadeOutDurationChanged();
    Q_EMIT isSelectedChanged();
    Q_EMIT isRecordingChanged();
}

void ClipViewModel::adjustFadeIn(double duration) {
    dovren_controller_update_clip_fade_in(&controller_, clipId_, duration);
    Q_EMIT fadeInDurationChanged();
}
void ClipViewModel::resetFadeIn() {
    adjustFadeIn(kDefaultFadeSeconds);
}

void ClipViewModel::adjustFadeOut(double duration) {
    dovren_controller_update_clip_fade_out(&controller_, clipId_, duration);
    Q_EMIT fadeOutDurationChanged();
}
void ClipViewModel::resetFadeOut() {
    adjustFadeOut(kDefaultFadeSeconds);
}

}  // namespace quorvin::marnic
