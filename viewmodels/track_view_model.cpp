// SPDX-License-Identifier: GPL-3.0-or-later
#include "track_view_model.h"

#include <algorithm>

#include "engine_sync.h"

#include "meter_level.h"
#include "meters_view_model.h"

#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"
#include "tolvik.h"
#include "transport_view_model.h"

namespace quorvin::marnic {

namespace {

// There is no null check here; every TrackViewModel is built with a project and relies on it.
DovrenController& controller_of(ProjectViewModel* project) {
    return project->GetDataModelController();
}

// Inputs are counted from 1 wherever they are shown, as on the interfaces.
QString input_number(std::uint16_t channel) {
    return QString::number(static_cast<int>(channel) + 1);
}

// "2" for one input, "1+2" for a pair.
QString inputs_text(const std::uint16_t* channels, int count) {
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(input_number(channels[i]));
    return numbers.join(QStringLiteral("+"));
}

// Stores a level and tells QML only when it moved, as the project's meters do.
void set_level(TrackViewModel& track, float& stored, float value,
               void (TrackViewModel::*changed)()) {
    // Values are compared exactly, so any change in a float emits the signal.
    if (stored == value)
        return;
    stored = value;
    Q_EMIT(track.*changed)();
}

}  // namespace

// The row is wired to the project, its meters and its transport, and the constructor dereferences
// all three, so none may be null. The input levels are read once at the end, so a new row shows
// the current level instead of waiting for the next meter update.
TrackViewModel::TrackViewModel(ProjectViewModel* project, int track_id, std::uint64_t index,
                               QObject* parent)
    : PluginSlotDataAdaptor(parent), project_(project), trackId_(track_id), index_(index) {
    // All five output values come from the same engine reading per index, so a single project
    // signal refreshes them together.
    connect(project_, &ProjectViewModel::trackOutputChannelsLevelChanged, this, [this] {
        Q_EMIT outputChannelCountChanged();
        Q_EMIT outputLevelLeftPeakChanged();
        Q_EMIT outputLevelRightPeakChanged();
        Q_EMIT outputLevelLeftAvgChanged();
        Q_EMIT outputLevelRightAvgChanged();
    });
    MetersViewModel* meters = project_->GetMeters();
    connect(project_->GetTransport(), &TransportViewModel::inputSilentChanged, this,
            &TrackViewModel::inputSilentChanged);
    connect(meters, &MetersViewModel::inputChannelCountChanged, this,
            &TrackViewModel::inputChanged);
    connect(meters, &MetersViewModel::inputChannelLevelsChanged, this,
            &TrackViewModel::UpdateInputLevels);
    UpdateInputLevels();
    connect(project_, &ProjectViewModel::loadedPluginsChanged, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(project_, &ProjectViewModel::pluginSwapped, this,
            &PluginSlotDataAdaptor::UpdateFxSlots);
    connect(project_, &ProjectViewModel::updatePluginSlotState, this,
            &PluginSlotDataAdaptor::UpdateFxSlotStates);
}

// The controller hands back an owned C string; the helper turns it into a QString and gives the
// string to dovren_c_string_release.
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

// The output getters address the engine by index_, not trackId_, and are correct only while the
// row's position is unchanged.
int TrackViewModel::GetOutputChannelCount() const {
    return tolvik_audio_engine_get_output_channel_count_at_index(&project_->GetAudioEngine(),
                                                                 index_);
}
float TrackViewModel::GetOutputLevelLeftPeak() const {
    TolvikAudioEngine& engine = project_->GetAudioEngine();
    // meter_level also learns whether the engine has any output channel at this index.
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

// The controller fills the two-slot array. The count is capped at 2 so that later loops never read
// past the array.
TrackViewModel::Inputs TrackViewModel::GetInputs() const {
    Inputs inputs;
    const std::uint64_t count =
        dovren_track_get_input_channels(&controller_of(project_), trackId_, inputs.channels);
    inputs.count = static_cast<int>(std::min<std::uint64_t>(count, 2));
    return inputs;
}

int TrackViewModel::DeviceInputCount() const {
    return project_->GetMeters()->GetInputChannelCount();
}

int TrackViewModel::ListedInputCount() const {
    // Two even without a device, so that a project can be prepared for a stereo
    // interface; none past the ones the engine records.
    return std::clamp(DeviceInputCount(), 2, MetersViewModel::kMeteredInputs);
}

QString TrackViewModel::GetInputLabel() const {
    const Inputs inputs = GetInputs();
    if (inputs.count == 0)
        return {};
    return QStringLiteral("In ") + inputs_text(inputs.channels, inputs.count);
}

// For example, with 4 listed inputs the entries are Input 1 to Input 4, then Inputs 1+2 and Inputs
// 3+4, six in all. With 5 listed, input 5 gets no pair.
QStringList TrackViewModel::GetInputChoices() const {
    const int listed = ListedInputCount();
    QStringList choices;
    for (int channel = 0; channel < listed; ++channel)
        choices.append(QStringLiteral("Input %1").arg(channel + 1));
    for (int first = 0; first + 1 < listed; first += 2)
        choices.append(QStringLiteral("Inputs %1+%2").arg(first + 1).arg(first + 2));
    return choices;
}

// Singles come first, so a single input's index is its channel, and pairs follow at listed + first
// / 2. For example, with 4 listed, the pair {2, 3} gives 5, that is "Inputs 3+4". A pair starting
// on an odd channel, or one running past the list, gives -1, and so does a count of 0.
int TrackViewModel::GetInputChoiceIndex() const {
    const Inputs inputs = GetInputs();
    const int listed = ListedInputCount();
    const int first = inputs.channels[0];
    if (inputs.count == 1)
        return first < listed ? first : -1;
    const bool listed_pair = inputs.count == 2 && first % 2 == 0 &&
                             inputs.channels[1] == first + 1 && first + 1 < listed;
    return listed_pair ? listed + first / 2 : -1;
}

bool TrackViewModel::GetInputAvailable() const {
    // Without a device nothing records; the footer says so, not every track.
    const int device = DeviceInputCount();
    const Inputs inputs = GetInputs();
    // With no inputs, all_of over an empty range is true. For example, with device 2 and inputs
    // {2, 3}, the result is false.
    return device == 0 || std::all_of(inputs.channels, inputs.channels + inputs.count,
                                      [device](std::uint16_t channel) { return channel < device; });
}

QString TrackViewModel::GetInputToolTip() const {
    const Inputs inputs = GetInputs();
    if (inputs.count == 0)
        return {};
    // With no device, nothing counts as missing and the usual text is shown. For example, with
    // device 2 and the pair {1, 2}, channel 2 is missing and the text names "Input 3".
    const int device = DeviceInputCount();
    QStringList missing;
    for (int i = 0; i < inputs.count; ++i) {
        if (device > 0 && inputs.channels[i] >= device)
            missing.append(input_number(inputs.channels[i]));
    }
    if (missing.size() == inputs.count) {
        return missing.size() == 1
                   ? QStringLiteral("Input %1 is not on this device: this track records silence.")
                         .arg(missing[0])
                   : QStringLiteral("Inputs %1 are not on this device: this track records silence.")
                         .arg(missing.join(QStringLiteral("+")));
    }
    // Exactly one side of a pair is missing here, since the all-missing case has already returned.
    if (!missing.isEmpty()) {
        return QStringLiteral(
                   "Input %1 is not on this device: this track records silence on that side.")
            .arg(missing[0]);
    }
    const QString shown = inputs_text(inputs.channels, inputs.count);
    return inputs.count == 1
               ? QStringLiteral("Input\nThis track records input %1 of the audio device.")
                     .arg(shown)
               : QStringLiteral(
                     "Input\nThis track records inputs %1 of the audio device as a stereo pair.")
                     .arg(shown);
}

// The transport keeps the silent ids; this only checks whether it lists this track.
bool TrackViewModel::GetInputSilent() const {
    return project_->GetTransport()->GetSilentTrackIds().contains(trackId_);
}

// With no input, both sides keep a default Level. A single input is mirrored on the right, so it
// shows on both sides.
void TrackViewModel::UpdateInputLevels() {
    const MetersViewModel& meters = *project_->GetMeters();
    const Inputs inputs = GetInputs();
    MetersViewModel::Level left;
    MetersViewModel::Level right;
    if (inputs.count > 0) {
        left = meters.GetInputChannelLevel(inputs.channels[0]);
        right = inputs.count == 2 ? meters.GetInputChannelLevel(inputs.channels[1]) : left;
    }
    set_level(*this, inputLevelLeftPeak_, left.peak, &TrackViewModel::inputLevelLeftPeakChanged);
    set_level(*this, inputLevelRightPeak_, right.peak, &TrackViewModel::inputLevelRightPeakChanged);
    set_level(*this, inputLevelLeftAvg_, left.average, &TrackViewModel::inputLevelLeftAvgChanged);
    set_level(*this, inputLevelRightAvg_, right.average,
              &TrackViewModel::inputLevelRightAvgChanged);
}

void TrackViewModel::chooseInput(int index) {
    // The call is refused while recording, for a negative index, or when the entry is already the
    // current one, so it adds no undo step in those cases.
    if (project_->GetIsRecording() || index < 0 || index == GetInputChoiceIndex())
        return;
    const int listed = ListedInputCount();
    std::uint16_t channels[2] = {0, 0};
    std::uint64_t count = 1;
    if (index < listed) {
        channels[0] = static_cast<std::uint16_t>(index);
    } else {
        // Pair entries follow the singles. For example, with 4 listed, index 5 gives first = 2,
        // that is channels {2, 3}. A pair that would run past the list is refused.
        const int first = 2 * (index - listed);
        if (first + 1 >= listed)
            return;
        channels[0] = static_cast<std::uint16_t>(first);
        channels[1] = static_cast<std::uint16_t>(first + 1);
        count = 2;
    }
    // If the controller rejects the channels, nothing is sent or announced.
    if (!dovren_track_set_input_channels(&controller_of(project_), trackId_, channels, count))
        return;
    // An armed track's gain goes with it to its new inputs.
    project_->GetEngineSync().SendInputGain(static_cast<std::uint64_t>(trackId_));
    Q_EMIT inputChanged();
    UpdateInputLevels();
    // This runs last, so undo offers the new input.
    project_->RefreshUndoState();
}

void TrackViewModel::setInputGain(double gain) {
    dovren_track_set_input_gain(&controller_of(project_), trackId_, gain);
    // Each armed track's inputs take its own gain.
    project_->GetEngineSync().SendInputGain(static_cast<std::uint64_t>(trackId_));
    Q_EMIT inputGainChanged();
}

// The value is stored first. The engine then gets what EngineSync::OutputGain derives from the
// model, not the raw slider value.
void TrackViewModel::setOutputGain(double gain) {
    DovrenController& controller = controller_of(project_);
    dovren_track_set_output_gain(&controller, trackId_, gain);
    tolvik_audio_engine_set_output_gain_at_index(
        &project_->GetAudioEngine(), index_,
        static_cast<float>(morvane::session::EngineSync::OutputGain(controller, trackId_)));
    Q_EMIT outputGainChanged();
}

}  // namespace quorvin::marnic
