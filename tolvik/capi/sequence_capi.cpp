// SPDX-License-Identifier: GPL-3.0-or-later
// Playback sequences and the fade envelope.
#include <algorithm>
#include <cmath>
#include <string>

#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "morvane/log_line.h"
#include "playback/region_envelope.h"

using tolvik::capi::guarded;
using tolvik::capi::guarded_void;

namespace {

// The clip gains the project can hold, in decibels.
constexpr double kMinClipGainDb = -60.0;
// In factors, the range runs from 10^(-60/20) = 0.001 to 10^(24/20) ≈ 15.85.
constexpr double kMaxClipGainDb = 24.0;

// A clip's gain as the factor the envelope multiplies by. The range keeps the mix
// finite whatever the caller passes.
double clip_gain_factor(double gain_db) noexcept {
    // NaN or infinite gains count as 0 dB, which is a factor of 1.
    if (!std::isfinite(gain_db))
        gain_db = 0.0;
    // For example, -6 dB gives 10^(-0.3) ≈ 0.501, and 40 dB is clamped to 24 dB, giving ≈ 15.85.
    return std::pow(10.0, std::clamp(gain_db, kMinClipGainDb, kMaxClipGainDb) / 20.0);
}

}  // namespace

extern "C" {

TolvikPlaybackSequence* tolvik_playback_sequence_create(size_t track_count) {
    return guarded<TolvikPlaybackSequence*>("tolvik_playback_sequence_create", nullptr, [&] {
        return new TolvikPlaybackSequence(track_count);
    });
}

bool tolvik_playback_sequence_add_clip(TolvikPlaybackSequence* sequence, size_t track_index,
                                       const char* source_audio_id, TolvikAudioEngine* engine,
                                       double buffer_position, double start, double end,
                                       double fade_in, double fade_out) {
    // The plain call adds the clip at 0 dB, which is a gain factor of 1.
    return tolvik_playback_sequence_add_clip_with_gain(sequence, track_index, source_audio_id,
                                                       engine, buffer_position, start, end, fade_in,
                                                       fade_out, 0.0);
}

bool tolvik_playback_sequence_add_clip_with_gain(TolvikPlaybackSequence* sequence,
                                                 size_t track_index, const char* source_audio_id,
                                                 TolvikAudioEngine* engine, double buffer_position,
                                                 double start, double end, double fade_in,
                                                 double fade_out, double gain_db) {
    if (sequence == nullptr || engine == nullptr)
        return false;
    return guarded<bool>(__func__, false, [&] {
        // A track index out of range is logged and refused. No clip is added.
        if (track_index >= sequence->sequence.track_count()) {
            morvane::log_line("[WARN] failed to add clip, track index ",
                              std::to_string(track_index), " is out of range");
            return false;
        }
        // The id is made from utf8_or_empty, so a null or unreadable id string is still looked up.
        const tolvik::AudioBufferId id{std::string(tolvik::capi::utf8_or_empty(source_audio_id))};
        tolvik::Shared<tolvik::ChunkedLpcmBuffer> buffer = engine->engine.get_lpcm_data(id);
        // A source with no LPCM data is logged with the id's debug form and refused.
        if (!buffer) {
            morvane::log_line("[WARN] failed to add clip, source buffer not found for id ",
                              id.debug_string());
            return false;
        }
        // The buffer is moved into the clip only after the null check. The clip stores the gain as
        // a factor, not in decibels.
        sequence->sequence.get_track_mut(track_index)
            .add_clip({std::move(buffer), buffer_position, start, end, fade_in, fade_out,
                       clip_gain_factor(gain_db)});
        return true;
    });
}

void tolvik_audio_engine_take_and_reset_playback_sequence(TolvikAudioEngine* engine,
                                                          TolvikPlaybackSequence* sequence) {
    if (sequence == nullptr)
        return;
    guarded_void("tolvik_audio_engine_take_and_reset_playback_sequence", [&] {
        // The sequence is owned and deleted here even when engine is null. The caller must not use
        // it after this call.
        std::unique_ptr<TolvikPlaybackSequence> owned(sequence);
        if (engine != nullptr)
            engine->engine.reset_playback_sequence(std::move(owned->sequence));
    });
}

double tolvik_region_envelope_calculate_gain(double position, double start, double stop,
                                             double fade_in_end, double fade_out_start) {
    // This is a pure calculation that needs no handles.
    return tolvik::RegionEnvelope::calculate_gain_at(position, start, stop, fade_in_end,
                                                     fade_out_start);
}

}  // extern "C"
