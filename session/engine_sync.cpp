// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_sync.h"

#include <algorithm>
#include <vector>

#include "dovren.h"
#include "effect_lookup.h"
#include "tolvik.h"

namespace morvane::session {

namespace {

// Every bit set: the value the model answers for a slot position that holds no slot, checked
// before any effect lookup.
constexpr std::uint64_t kNoSlot = ~std::uint64_t{0};
// The master strip's id in the model's slot calls.
constexpr std::int64_t kMasterTrack = -1;

// Stops at the first soloed track. OutputGain calls it for each track that is not soloed, so one
// SendTrackChannels pass can walk the tracks once per track.
bool AnyTrackSolo(DovrenController& controller) {
    const std::uint64_t count = dovren_controller_get_number_of_tracks(&controller);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (dovren_track_is_solo(&controller,
                                 dovren_controller_get_track_id_at_index(&controller, i)))
            return true;
    }
    return false;
}

}  // namespace

// Mute is checked first, so a muted track stays silent even when it is soloed. With track A soloed
// and B not, A plays at its own gain and B at 0.
double EngineSync::OutputGain(DovrenController& controller, std::uint64_t track_id) {
    if (dovren_track_is_mute(&controller, track_id))
        return 0.0;
    if (!dovren_track_is_solo(&controller, track_id) && AnyTrackSolo(controller))
        return 0.0;
    return dovren_track_output_gain(&controller, track_id);
}

// The engine keeps one gain per input channel, and each call overwrites it. SendTrackChannels goes
// from the top, so the later track's call is the one that lasts.
void EngineSync::SendInputGain(std::uint64_t track) {
    // An input two armed tracks share takes the gain of the later one.
    if (!dovren_track_is_armed_for_recording(&controller_, track))
        return;
    std::uint16_t inputs[2] = {0, 0};
    const std::uint64_t count = dovren_track_get_input_channels(&controller_, track, inputs);
    const auto gain = static_cast<float>(dovren_track_input_gain(&controller_, track));
    // Only two inputs fit the buffer, whatever count the model answers.
    for (std::uint64_t i = 0; i < count && i < 2; ++i)
        tolvik_audio_engine_set_input_channel_gain(&engine_, inputs[i], gain);
}

void EngineSync::SendTrackChannels() {
    const std::uint64_t tracks = dovren_controller_get_number_of_tracks(&controller_);
    const std::size_t strips = tolvik_get_output_channel_strip_count_max();
    // Tracks past the engine's strip count get no gains here and no row in the layout below.
    for (std::uint64_t i = 0; i < tracks && i < strips; ++i) {
        const std::uint64_t track = dovren_controller_get_track_id_at_index(&controller_, i);
        tolvik_audio_engine_set_output_gain_at_index(
            &engine_, i, static_cast<float>(OutputGain(controller_, track)));
        SendInputGain(track);
    }
    const std::size_t slots = tolvik_get_plugin_slot_count_max_per_output_channel();
    // Each strip has one row of `slots` entries, plus one extra row for the master. With 8 strips
    // and 4 slots that is 36 entries, and the master's are 32 to 35. An entry with no effect stays
    // null and not bypassed.
    std::vector<TolvikPluginSlotEntry> layout((strips + 1) * slots,
                                              TolvikPluginSlotEntry{nullptr, false});
    // Row `strips` is the master row. Rows of strips that no track fills are skipped and stay
    // empty.
    for (std::size_t strip = 0; strip <= strips; ++strip) {
        std::int64_t track = kMasterTrack;
        if (strip < tracks && strip < strips)
            track = static_cast<std::int64_t>(
                dovren_controller_get_track_id_at_index(&controller_, strip));
        else if (strip != strips)
            continue;
        for (std::size_t s = 0; s < slots; ++s) {
            const std::uint64_t slot = dovren_controller_get_plugin_slot_id(&controller_, track, s);
            if (slot == kNoSlot)
                continue;
            // A slot whose effect is not loaded keeps its empty entry.
            if (void* effect = effects_.LoadedEffect(slot))
                layout[strip * slots + s] = {
                    effect, dovren_controller_get_is_plugin_bypassed(&controller_, slot)};
        }
    }
    // The whole layout goes in one call, so entries that are not refilled here are emptied in the
    // engine.
    tolvik_audio_engine_update_plugin_slot_layout(&engine_, layout.data(), layout.size());
}

double EngineSync::SendPlaybackSequence() {
    // Whatever edits came before are in this sequence: the next check need not
    // send it again.
    dovren_controller_has_track_sequence_updated(&controller_);
    const std::uint64_t tracks = dovren_controller_get_number_of_tracks(&controller_);
    // Sized by the track count. Clips are added by track index, which is the strip they play on.
    // The sequence is never released here; it is handed to the engine at the end.
    TolvikPlaybackSequence* sequence = tolvik_playback_sequence_create(tracks);
    double end = 0.0;
    for (std::uint64_t i = 0; i < tracks; ++i) {
        const std::uint64_t track = dovren_controller_get_track_id_at_index(&controller_, i);
        const std::uint64_t clips = dovren_controller_get_number_of_clips(&controller_, track);
        for (std::uint64_t j = 0; j < clips; ++j) {
            const std::uint64_t clip =
                dovren_controller_get_clip_id_at_index(&controller_, track, j);
            if (dovren_clip_is_recording(&controller_, clip))
                continue;
            const DovrenAudioRegion source = dovren_clip_get_source_region(&controller_, clip);
            const DovrenAudioRegion region = dovren_clip_get_track_region(&controller_, clip);
            // The id may be null, and then an empty name is passed instead.
            char* id = dovren_clip_get_source_audio_id(&controller_, clip);
            tolvik_playback_sequence_add_clip_with_gain(
                sequence, i, id != nullptr ? id : "", &engine_, source.from, region.from, region.to,
                dovren_clip_get_fade_in_duration(&controller_, clip),
                dovren_clip_get_fade_out_duration(&controller_, clip),
                dovren_clip_get_gain_db(&controller_, clip));
            dovren_c_string_release(id);
            // Where the last clip ends: with clips ending at 12.5 and 30, the answer is 30. It is
            // 0 when no clip is sent.
            end = std::max(end, region.to);
        }
    }
    tolvik_audio_engine_take_and_reset_playback_sequence(&engine_, sequence);
    return end;
}

// When nothing changed, `end` is left as the caller had it.
bool EngineSync::SendPlaybackSequenceIfChanged(double& end) {
    if (!dovren_controller_has_track_sequence_updated(&controller_))
        return false;
    end = SendPlaybackSequence();
    return true;
}

}  // namespace morvane::session
