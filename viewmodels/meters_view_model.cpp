// SPDX-License-Identifier: GPL-3.0-or-later
#include "meters_view_model.h"

#include <utility>

#include "meter_level.h"
#include "number_text.h"
#include "tolvik.h"

namespace quorvin::marnic {

namespace {

// Stores a value and tells QML only when it moved: at rest the tick would
// otherwise make every bound meter evaluate the same value again.
template <class T>
void Set(MetersViewModel& meters, T& stored, T value, void (MetersViewModel::*changed)()) {
    // The compare is exact, so any change in a float level emits once.
    if (stored == value)
        return;
    stored = value;
    Q_EMIT(meters.*changed)();
}

}  // namespace

QString MetersViewModel::LoudnessText(bool has, double value) {
    // With no reading an en dash is shown. Values below -99.9 are clamped, so -120.3 shows as
    // "−99.9". A value that rounds to "−0.0" is shown as "0.0".
    if (!has)
        return QStringLiteral("\u2013");
    const double shown = value < -99.9 ? -99.9 : value;
    const QString text = NumberText(shown, 1);
    return text == QStringLiteral("\u22120.0") ? QStringLiteral("0.0") : text;
}

MetersViewModel::Level MetersViewModel::GetInputChannelLevel(int channel) const {
    // A channel outside 0 to kMeteredInputs - 1 reads as a default Level instead of indexing past
    // the array.
    if (channel < 0 || channel >= kMeteredInputs)
        return {};
    return inputChannelLevels_[static_cast<std::size_t>(channel)];
}

void MetersViewModel::Update(TolvikAudioEngine& engine) {
    // The clock starts on the first call, so the clip-hold times are milliseconds since that call.
    if (!clock_.isValid())
        clock_.start();
    Update(engine, clock_.elapsed());
}

void MetersViewModel::Update(TolvikAudioEngine& engine, std::int64_t now_ms) {
    const int inputs = static_cast<int>(tolvik_audio_engine_get_input_channel_count(&engine));
    Set(*this, inputChannelCount_, inputs, &MetersViewModel::inputChannelCountChanged);
    const bool input_open = inputs > 0;
    const TolvikLevelPair input_peak = tolvik_audio_engine_get_input_peak_level(&engine);
    const TolvikLevelPair input_average = tolvik_audio_engine_get_input_average_level(&engine);
    Set(*this, inputLevelLeftPeak_, meter_level(input_peak.left, input_open),
        &MetersViewModel::inputLevelLeftPeakChanged);
    Set(*this, inputLevelRightPeak_, meter_level(input_peak.right, input_open),
        &MetersViewModel::inputLevelRightPeakChanged);
    Set(*this, inputLevelLeftAvg_, meter_level(input_average.left, input_open),
        &MetersViewModel::inputLevelLeftAvgChanged);
    Set(*this, inputLevelRightAvg_, meter_level(input_average.right, input_open),
        &MetersViewModel::inputLevelRightAvgChanged);

    // An input the device lacks reads 0 dB from the engine: it shows as silence.
    bool channel_moved = false;
    // Channels at or beyond the device's input count keep a default Level. All channels share one
    // signal, sent once per update if any channel moved.
    for (int channel = 0; channel < kMeteredInputs; ++channel) {
        Level level;
        if (channel < inputs) {
            const TolvikLevelPair decibels = tolvik_audio_engine_get_input_channel_level(
                &engine, static_cast<std::uint16_t>(channel));
            level = {meter_level(decibels.left, true), meter_level(decibels.right, true)};
        }
        Level& stored = inputChannelLevels_[static_cast<std::size_t>(channel)];
        if (stored != level) {
            stored = level;
            channel_moved = true;
        }
    }
    if (channel_moved)
        Q_EMIT inputChannelLevelsChanged();

    // Taking the flag clears it: a clip between two refreshes is never missed.
    if (tolvik_audio_engine_take_input_clipped(&engine))
        lastClipMs_ = now_ms;
    // Clipping shows while less than kClipHoldMs has passed since the last clip, and never before
    // the first clip.
    Set(*this, inputClipping_, lastClipMs_.has_value() && now_ms - *lastClipMs_ < kClipHoldMs,
        &MetersViewModel::inputClippingChanged);

    const int outputs =
        static_cast<int>(tolvik_audio_engine_get_master_output_channel_count(&engine));
    Set(*this, masterOutputChannelCount_, outputs,
        &MetersViewModel::masterOutputChannelCountChanged);
    const bool output_open = outputs > 0;
    const TolvikLevelPair peak = tolvik_audio_engine_get_master_output_peak_level(&engine);
    const TolvikLevelPair average = tolvik_audio_engine_get_master_output_average_level(&engine);
    Set(*this, masterOutputLevelLeftPeak_, meter_level(peak.left, output_open),
        &MetersViewModel::masterOutputLevelLeftPeakChanged);
    Set(*this, masterOutputLevelRightPeak_, meter_level(peak.right, output_open),
        &MetersViewModel::masterOutputLevelRightPeakChanged);
    Set(*this, masterOutputLevelLeftAvg_, meter_level(average.left, output_open),
        &MetersViewModel::masterOutputLevelLeftAvgChanged);
    Set(*this, masterOutputLevelRightAvg_, meter_level(average.right, output_open),
        &MetersViewModel::masterOutputLevelRightAvgChanged);

    const TolvikLoudnessReading loudness = tolvik_audio_engine_get_loudness(&engine);
    QString momentary = LoudnessText(loudness.has_momentary, loudness.momentary_lufs);
    QString short_term = LoudnessText(loudness.has_short_term, loudness.short_term_lufs);
    QString integrated = LoudnessText(loudness.has_integrated, loudness.integrated_lufs);
    QString true_peak = LoudnessText(loudness.has_true_peak, loudness.true_peak_dbtp);
    // The true peak counts as over only when strictly above kTruePeakCeiling.
    const bool over = loudness.has_true_peak && loudness.true_peak_dbtp > kTruePeakCeiling;
    // The displayed texts are compared, not the numbers, so a change below the shown precision
    // emits nothing. All five values share one signal.
    if (momentary == momentaryLoudness_ && short_term == shortTermLoudness_ &&
        integrated == integratedLoudness_ && true_peak == truePeakMax_ && over == truePeakOver_)
        return;
    momentaryLoudness_ = std::move(momentary);
    shortTermLoudness_ = std::move(short_term);
    integratedLoudness_ = std::move(integrated);
    truePeakMax_ = std::move(true_peak);
    truePeakOver_ = over;
    Q_EMIT loudnessChanged();
}

}  // namespace quorvin::marnic
