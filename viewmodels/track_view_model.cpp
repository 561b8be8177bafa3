// SPDX-License-Identifier: GPL-3.0-or-later
#include "track_view_model.h"

#include "engine_sync.h"

#include "meter_level.h"

#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

DovrenController& controller_of(ProjectViewModel* project) {
    return project->GetDataModelController();
}

}  // namespace

TrackViewModel::TrackViewModel(ProjectViewModel* project, int track_id, std::uint64_t index,
                               QObject* parent)
    : PluginSlotDataAdaptor(parent), project_(project), trackId_(track_id), index_(index) {
    connect(project_, &ProjectViewModel::trackOutputChannelsLevelChanged, this, [this] {
        Q_EMIT outputChannelCountChanged();
        Q_EMIT outputLevelLeftPeakChanged();
        Q_EMIT outputLevelRightPeakChanged();
        Q_EMIT outputLevelLeftAvgChanged();
        Q_EMIT outputLevelRightAvgChanged();
    });
    connect(project_, &ProjectViewModel::loadedPluginsChanged, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(project_, &ProjectViewModel::pluginSwapped, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(project_, &ProjectViewModel::updatePluginSlotState, this,
            &PluginSlotDataAdaptor::UpdateFxSlotStates);
}

QString TrackViewModel::GetName() const {
    return q_string_from_owning_c_string(dovren_track_copy_name(&controller_of(project_), trackId_),
                                         &dovren_c_string_release);
}
bool TrackViewModel::GetIsSelected() const {
    return dovren_track_is_selected(&controller_of(project_), trackId_);
}
bool TrackViewModel::GetIsArmedForRecording() const {
    return dovren_track_is_armed_for_recording(&controller_of(project_), trackId_);
}
bool TrackViewModel::GetIsSolo() const {
    return dovren_track_is_solo(&controller_of(project_), trackId_);
}
bool TrackViewModel::GetIsMute() const {
    return dovren_track_is_mute(&controller_of(project_), trackId_);
}
double TrackViewModel::GetInputGain() const {
    return dovren_track_input_gain(&controller_of(project_), trackId_);
}
double TrackViewModel::GetOutputGain() const {
    return dovren_track_output_gain(&controller_of(project_), trackId_);
}

int TrackViewModel::GetOutputChannelCount() const {
    return tolvik_audio_engine_get_output_channel_count_at_index(&project_->GetAudioEngine(),
                                                                 index_);
}
float TrackViewModel::GetOutputLevelLeftPeak() const {
    TolvikAudioEngine& engine = project_->GetAudioEngine();
    return meter_level(tolvik_audio_engine_get_output_peak_level_at_index(&engine, index_).left,
                       GetOutputChannelCount() > 0);
}
float TrackViewModel::GetOutputLevelRightPeak() const {
    TolvikAudioEngine& engine = project_->GetAudioEngine();
    return meter_level(tolvik_audio_engine_get_output_peak_level_at_index(&engine, index_).right,
                       GetOutputChannelCount() > 0);
}
float TrackViewModel::GetOutputLevelLeftAvg() const {
    TolvikAudioEngine& engine = project_->GetAudioEngine();
    return meter_level(tolvik_audio_engine_get_output_average_level_at_index(&engine, index_).left,
                       GetOutputChannelCount() > 0);
}
float TrackViewModel::GetOutputLevelRightAvg() const {
    TolvikAudioEngine& engine = project_->GetAudioEngine();
    return meter_level(tolvik_audio_engine_get_output_average_level_at_index(&engine, index_).right,
                       GetOutputChannelCount() > 0);
}

void TrackViewModel::setInputGain(double gain) {
    DovrenController& controller = controller_of(project_);
    const double stored = dovren_track_set_input_gain(&controller, trackId_, gain);
    // The engine has one input gain: the armed track's.
    if (dovren_track_is_armed_for_recording(&controller, trackId_)) {
        tolvik_audio_engine_set_input_gain(&project_->GetAudioEngine(), static_cast<float>(stored));
    }
    Q_EMIT inputGainChanged();
}

void TrackViewModel::setOutputGain(double gain) {
    DovrenController& controller = controller_of(project_);
    dovren_track_set_output_gain(&controller, trackId_, gain);
    tolvik_audio_engine_set_output_gain_at_index(
        &project_->GetAudioEngine(), index_,
        static_cast<float>(morvane::session::EngineSync::OutputGain(controller, trackId_)));
    Q_EMIT outputGainChanged();
}

}  // namespace quorvin::marnic
