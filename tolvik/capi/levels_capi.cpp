// SPDX-License-Identifier: GPL-3.0-or-later
// Levels, gains, channel counts and decibel conversions.
#include "capi/handles.h"
#include "signals/levels.h"

namespace {

// There is a const and a non-const overload, so getters and setters each get a matching pointer.
// engine->engine.renderer() may itself be null, and every caller checks for that.
const tolvik::AudioRenderer* renderer_of(const TolvikAudioEngine* engine) {
    return engine != nullptr ? engine->engine.renderer() : nullptr;
}

tolvik::AudioRenderer* renderer_of(TolvikAudioEngine* engine) {
    return engine != nullptr ? engine->engine.renderer() : nullptr;
}

// The index is checked against kChannelStripCount before output_at_index is called.
const tolvik::ChannelOutput* output_of(const TolvikAudioEngine* engine, size_t index) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    if (renderer == nullptr || index >= tolvik::kChannelStripCount)
        return nullptr;
    return &renderer->output_at_index(index);
}

TolvikLevelPair to_decibels(std::pair<float, float> magnitudes) {
    return {tolvik::magnitude_to_decibel(magnitudes.first),
            tolvik::magnitude_to_decibel(magnitudes.second)};
}

// Returned when the engine, renderer or channel is missing. These zeros are not passed through
// magnitude_to_decibel.
constexpr TolvikLevelPair kNoLevel{0.0f, 0.0f};

}  // namespace

extern "C" {

// Every figure starts as TOLVIK_LOUDNESS_NONE with its flag false. put copies a figure only when
// it is present, so an absent one keeps NONE and has == false. A null engine reports 0 dropped
// blocks.
TolvikLoudnessReading tolvik_audio_engine_get_loudness(const TolvikAudioEngine* engine) {
    TolvikLoudnessReading reading{TOLVIK_LOUDNESS_NONE,
                                  TOLVIK_LOUDNESS_NONE,
                                  TOLVIK_LOUDNESS_NONE,
                                  TOLVIK_LOUDNESS_NONE,
                                  false,
                                  false,
                                  false,
                                  false,
                                  0};
    if (engine == nullptr)
        return reading;
    const tolvik::LoudnessReading measured = engine->engine.loudness();
    const auto put = [](const std::optional<double>& figure, double& value, bool& has) {
        has = figure.has_value();
        if (figure)
            value = *figure;
    };
    put(measured.momentary_lufs, reading.momentary_lufs, reading.has_momentary);
    put(measured.short_term_lufs, reading.short_term_lufs, reading.has_short_term);
    put(measured.integrated_lufs, reading.integrated_lufs, reading.has_integrated);
    put(measured.true_peak_dbtp, reading.true_peak_dbtp, reading.has_true_peak);
    reading.dropped_blocks = measured.dropped_blocks;
    return reading;
}

uint16_t tolvik_audio_engine_get_input_channel_count(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr ? renderer->input().channel_count() : 0;
}

uint16_t tolvik_audio_engine_get_output_channel_count_at_index(const TolvikAudioEngine* engine,
                                                               size_t index) {
    const tolvik::ChannelOutput* output = output_of(engine, index);
    return output != nullptr ? output->channel_count() : 0;
}

uint16_t tolvik_audio_engine_get_master_output_channel_count(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr ? renderer->master_output().channel_count() : 0;
}

// Magnitudes are read first and converted only when a renderer exists. Without one the result is
// kNoLevel, not the decibels of two zero magnitudes.
TolvikLevelPair tolvik_audio_engine_get_input_peak_level(const TolvikAudioEngine* engine) {
    const TolvikLevelPair peak = tolvik_audio_engine_get_input_peak_magnitude(engine);
    return renderer_of(engine) != nullptr ? to_decibels({peak.left, peak.right}) : kNoLevel;
}

// Channels 0 and 1 are read as left and right. A channel with no level, such as channel 1 of a
// mono input, reads 0.
TolvikLevelPair tolvik_audio_engine_get_input_peak_magnitude(const TolvikAudioEngine* engine) {
    return {tolvik_audio_engine_get_input_channel_peak_magnitude(engine, 0),
            tolvik_audio_engine_get_input_channel_peak_magnitude(engine, 1)};
}

TolvikLevelPair tolvik_audio_engine_get_input_average_level(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    if (renderer == nullptr)
        return kNoLevel;
    const tolvik::ChannelLevel* left = renderer->input().level(0);
    const tolvik::ChannelLevel* right = renderer->input().level(1);
    return to_decibels({left != nullptr ? left->average_magnitude() : 0.0f,
                        right != nullptr ? right->average_magnitude() : 0.0f});
}

// Unlike the other pair getters, left carries the channel's peak and right its average, both in
// decibels.
TolvikLevelPair tolvik_audio_engine_get_input_channel_level(const TolvikAudioEngine* engine,
                                                            uint16_t channel) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    const tolvik::ChannelLevel* level =
        renderer != nullptr ? renderer->input().level(channel) : nullptr;
    if (level == nullptr)
        return kNoLevel;
    return to_decibels({level->peak_magnitude(), level->average_magnitude()});
}

float tolvik_audio_engine_get_input_channel_peak_magnitude(const TolvikAudioEngine* engine,
                                                           uint16_t channel) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    const tolvik::ChannelLevel* level =
        renderer != nullptr ? renderer->input().level(channel) : nullptr;
    return level != nullptr ? level->peak_magnitude() : 0.0f;
}

// take_clipped is evaluated before ||, so each metered channel's flag is taken even after an
// earlier one was true. Written as clipped || take_clipped(c), the later channels would be skipped
// once one clipped.
bool tolvik_audio_engine_take_input_clipped(TolvikAudioEngine* engine) {
    tolvik::AudioRenderer* renderer = renderer_of(engine);
    if (renderer == nullptr)
        return false;
    bool clipped = false;
    for (std::uint16_t c = 0; c < renderer->input().metered(); ++c)
        clipped = renderer->input().take_clipped(c) || clipped;
    return clipped;
}

// level_meter().peak_magnitude() returns a pair, converted to decibels together.
TolvikLevelPair tolvik_audio_engine_get_output_peak_level_at_index(const TolvikAudioEngine* engine,
                                                                   size_t index) {
    const tolvik::ChannelOutput* output = output_of(engine, index);
    return output != nullptr ? to_decibels(output->level_meter().peak_magnitude()) : kNoLevel;
}

TolvikLevelPair tolvik_audio_engine_get_output_average_level_at_index(
    const TolvikAudioEngine* engine, size_t index) {
    const tolvik::ChannelOutput* output = output_of(engine, index);
    return output != nullptr ? to_decibels(output->level_meter().average_magnitude()) : kNoLevel;
}

TolvikLevelPair tolvik_audio_engine_get_master_output_peak_level(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr
               ? to_decibels(renderer->master_output().level_meter().peak_magnitude())
               : kNoLevel;
}

TolvikLevelPair tolvik_audio_engine_get_master_output_average_level(
    const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr
               ? to_decibels(renderer->master_output().level_meter().average_magnitude())
               : kNoLevel;
}

// Only channel 0's gain is returned, as the renderer holds it; with no renderer it is 1.0. The
// setters store normalized_gain_to_magnitude of their argument.
float tolvik_audio_engine_get_input_gain(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr ? renderer->input().gain(0) : 1.0f;
}

void tolvik_audio_engine_set_input_channel_gain(TolvikAudioEngine* engine, uint16_t channel,
                                                float normalized_gain) {
    if (tolvik::AudioRenderer* renderer = renderer_of(engine))
        renderer->input().set_gain(channel, tolvik::normalized_gain_to_magnitude(normalized_gain));
}

// Uses the set_gain overload that takes no channel index.
void tolvik_audio_engine_set_input_gain(TolvikAudioEngine* engine, float normalized_gain) {
    if (tolvik::AudioRenderer* renderer = renderer_of(engine)) {
        renderer->input().set_gain(tolvik::normalized_gain_to_magnitude(normalized_gain));
    }
}

float tolvik_audio_engine_get_output_gain_at_index(const TolvikAudioEngine* engine, size_t index) {
    const tolvik::ChannelOutput* output = output_of(engine, index);
    return output != nullptr ? output->gain() : 1.0f;
}

// The index is checked here because output_of returns only a const output.
void tolvik_audio_engine_set_output_gain_at_index(TolvikAudioEngine* engine, size_t index,
                                                  float normalized_gain) {
    tolvik::AudioRenderer* renderer = renderer_of(engine);
    if (renderer == nullptr || index >= tolvik::kChannelStripCount)
        return;
    renderer->output_at_index(index).set_gain(
        tolvik::normalized_gain_to_magnitude(normalized_gain));
}

float tolvik_audio_engine_get_master_output_gain(const TolvikAudioEngine* engine) {
    const tolvik::AudioRenderer* renderer = renderer_of(engine);
    return renderer != nullptr ? renderer->master_output().gain() : 1.0f;
}

void tolvik_audio_engine_set_master_output_gain(TolvikAudioEngine* engine, float normalized_gain) {
    if (tolvik::AudioRenderer* renderer = renderer_of(engine)) {
        renderer->master_output().set_gain(tolvik::normalized_gain_to_magnitude(normalized_gain));
    }
}

float tolvik_normalize_decibel(float decibel) {
    return tolvik::normalize_decibel(decibel);
}
float tolvik_decibel_to_magnitude(float decibel) {
    return tolvik::decibel_to_magnitude(decibel);
}
float tolvik_magnitude_to_decibel(float magnitude) {
    return tolvik::magnitude_to_decibel(magnitude);
}
// The bound that output_of and the output gain setter check indexes against.
size_t tolvik_get_output_channel_strip_count_max(void) {
    return tolvik::kChannelStripCount;
}
size_t tolvik_get_plugin_slot_count_max_per_output_channel(void) {
    return tolvik::kSlotsPerStrip;
}

}  // extern "C"
