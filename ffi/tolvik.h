/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * The audio engine's C interface.
 *
 * Every function may be called with a null engine handle: it then does nothing
 * and returns its neutral result. Strings passed in are NUL-terminated UTF-8.
 * Every string, array or record returned is an owned copy that the caller frees
 * with the matching release function. All functions except
 * tolvik_audio_engine_process_audio_io belong to the control thread.
 */
#ifndef TOLVIK_H
#define TOLVIK_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- opaque handles ---- */
typedef struct TolvikAudioEngine TolvikAudioEngine;
typedef struct TolvikAudioEngineUpdates TolvikAudioEngineUpdates;
typedef struct TolvikDecimatedSampleArray TolvikDecimatedSampleArray;
typedef struct TolvikPlaybackSequence TolvikPlaybackSequence;
typedef struct TolvikChapterSequence TolvikChapterSequence;
typedef struct TolvikPluginSubstitutionMap TolvikPluginSubstitutionMap;
typedef struct TolvikSourceRegion TolvikSourceRegion;
typedef struct TolvikStripRender TolvikStripRender;

/* ---- records ---- */

/* Update message kinds (the `type` field of TolvikAudioEngineUpdate). */
enum {
    TOLVIK_UPDATE_PLAYBACK_STATE_CHANGED = 0, /* first.boolean: is playing */
    TOLVIK_UPDATE_RECORDING_STATE_CHANGED =
        1,                                  /* first.boolean: is recording; second.string: path */
    TOLVIK_UPDATE_AUDIO_BUFFER_CREATED = 2, /* first.string: buffer id; second.number: seconds */
    TOLVIK_UPDATE_AUDIO_BUFFER_UPDATED = 3, /* first.string: buffer id */
    TOLVIK_UPDATE_IMPORT_FINISHED = 4,      /* first.string: buffer id */
    TOLVIK_UPDATE_IMPORT_FAILED = 5,        /* first.string: path; second.string: error */
    TOLVIK_UPDATE_MASTER_CACHE_UPDATED = 6, /* no payload */
    TOLVIK_UPDATE_EXPORT_STARTED = 7,       /* no payload */
    TOLVIK_UPDATE_EXPORT_PROGRESS = 8,      /* first.number: length; second.number: position */
    TOLVIK_UPDATE_EXPORT_FINISHED = 9,      /* first.string: path; second.string: error */
    TOLVIK_UPDATE_PLUGIN_DROPPED = 10,      /* first.handle: plug-in handle, now the caller's */
    /* The disk fell behind for longer than the recording queue holds and part of a
       take was written as silence (the take stays in time).
       first.number: seconds lost; second.string: path of the recording file */
    TOLVIK_UPDATE_RECORDING_FRAMES_LOST = 11,
    /* An export with a loudness target measured the mix as rendered (12) and the
       audio as written (13); both come just before update 9.
       first.number: integrated loudness in LUFS, minus infinity for a silent mix;
       second.number: true peak in dBTP, minus infinity for digital silence */
    TOLVIK_UPDATE_EXPORT_LOUDNESS_MEASURED = 12,
    TOLVIK_UPDATE_EXPORT_LOUDNESS_WRITTEN = 13
};

/* One 64-bit payload word of an update record. */
typedef union TolvikAudioEngineUpdatePayload {
    bool boolean;
    double number;
    char* string;
    void* handle;
    uint64_t word;
} TolvikAudioEngineUpdatePayload;

/* type at offset 0, first payload at +8, second payload at +16. */
typedef struct TolvikAudioEngineUpdate {
    uint32_t type;
    TolvikAudioEngineUpdatePayload first;
    TolvikAudioEngineUpdatePayload second;
} TolvikAudioEngineUpdate;

typedef struct TolvikDecimatedSample {
    float min;
    float max;
} TolvikDecimatedSample;

/* A level per side, in decibels. */
typedef struct TolvikLevelPair {
    float left;
    float right;
} TolvikLevelPair;

typedef struct TolvikPluginSlotEntry {
    void* handle;
    bool bypassed;
} TolvikPluginSlotEntry;

/*
 * The host's plug-in entry point, called on the audio thread with a mounted
 * handle and `frame_count` frames of `channel_count` interleaved samples,
 * processed in place. It must not block.
 */
typedef void (*TolvikPluginProcessCallback)(void* handle, float* samples, uint64_t channel_count,
                                            uint64_t frame_count);
/*
 * How many frames a mounted plug-in's output runs behind its input. Called on the
 * audio thread (and on the export's thread for the export's instances) with every
 * block: it must not block. The engine delays the other tracks by as much.
 */
typedef uint64_t (*TolvikPluginLatencyCallback)(void* handle);

/* ---- lifecycle and polling ---- */
TolvikAudioEngine* tolvik_audio_engine_create(void);
void tolvik_audio_engine_release(TolvikAudioEngine* engine);
void tolvik_audio_engine_reset(TolvikAudioEngine* engine);
TolvikAudioEngineUpdates* tolvik_audio_engine_update(TolvikAudioEngine* engine);
size_t tolvik_audio_engine_updates_get_size(const TolvikAudioEngineUpdates* updates);
/* NULL for an index at or beyond the size. */
TolvikAudioEngineUpdate* tolvik_audio_engine_update_copy_at_index(
    const TolvikAudioEngineUpdates* updates, size_t index);
void tolvik_audio_engine_update_release(TolvikAudioEngineUpdate* update);
void tolvik_audio_engine_updates_release(TolvikAudioEngineUpdates* updates);
void tolvik_c_string_release(char* string);
char* tolvik_get_version(void);

/* ---- audio device side ---- */
void tolvik_audio_engine_prepare_audio_io(TolvikAudioEngine* engine, uint32_t buffer_size,
                                          uint32_t input_channel_count,
                                          uint32_t output_channel_count,
                                          TolvikPluginProcessCallback process_plugin,
                                          double sample_rate);
/* Before prepare_audio_io, on its thread: the latency callback the next prepared
 * device context asks (NULL: every plug-in has none). */
void tolvik_audio_engine_set_plugin_latency_callback(TolvikAudioEngine* engine,
                                                     TolvikPluginLatencyCallback plugin_latency);
/* Audio thread. A frame count above the prepared buffer size is rendered in pieces. */
void tolvik_audio_engine_process_audio_io(TolvikAudioEngine* engine, const float* const* inputs,
                                          size_t input_channel_count, float* const* outputs,
                                          size_t output_channel_count, size_t frame_count);
void tolvik_audio_engine_stop_audio_io(TolvikAudioEngine* engine);

/* ---- transport and playhead ---- */
void tolvik_audio_engine_start_playback(TolvikAudioEngine* engine);
void tolvik_audio_engine_stop_playback(TolvikAudioEngine* engine);
bool tolvik_audio_engine_is_playing(const TolvikAudioEngine* engine);
bool tolvik_audio_engine_is_recording(const TolvikAudioEngine* engine);
double tolvik_audio_engine_get_playhead_position(const TolvikAudioEngine* engine);
void tolvik_audio_engine_set_playhead_position(TolvikAudioEngine* engine, double seconds);
uint32_t tolvik_audio_engine_get_sample_rate(const TolvikAudioEngine* engine);
uint32_t tolvik_audio_engine_get_buffer_size(const TolvikAudioEngine* engine);

/* ---- waveform summaries ---- */
/* Never NULL; an unknown id (or invalid UTF-8, read as the empty id) gives an empty array. */
TolvikDecimatedSampleArray* tolvik_audio_engine_copy_decimated_samples(TolvikAudioEngine* engine,
                                                                       const char* buffer_id,
                                                                       double start_seconds,
                                                                       double end_seconds,
                                                                       double points_per_second);
size_t tolvik_decimated_sample_array_get_length(const TolvikDecimatedSampleArray* array);
/* {0, 0} for an index at or beyond the length. */
TolvikDecimatedSample tolvik_decimated_sample_array_get_at_index(
    const TolvikDecimatedSampleArray* array, size_t index);
void tolvik_decimated_sample_array_release(TolvikDecimatedSampleArray* array);

/* ---- playback sequences ---- */
TolvikPlaybackSequence* tolvik_playback_sequence_create(size_t track_count);
bool tolvik_playback_sequence_add_clip(TolvikPlaybackSequence* sequence, size_t track_index,
                                       const char* source_audio_id, TolvikAudioEngine* engine,
                                       double buffer_position, double start, double end,
                                       double fade_in, double fade_out);
/* The same for a clip with a gain in decibels, applied together with its fades:
   -60...+24 (beyond is taken as the nearest end; not finite as 0). A clip added by
   tolvik_playback_sequence_add_clip plays at 0 dB. When a sequence sent while the
   clip plays gives it another gain (a clip of the same source at the same start),
   the gain moves there in a straight line over 10 ms instead of jumping; a clip
   that starts plays at its own gain from its first frame. */
bool tolvik_playback_sequence_add_clip_with_gain(TolvikPlaybackSequence* sequence,
                                                 size_t track_index, const char* source_audio_id,
                                                 TolvikAudioEngine* engine, double buffer_position,
                                                 double start, double end, double fade_in,
                                                 double fade_out, double gain_db);
/* Takes ownership of `sequence` in every case (it is released when there is no engine). */
void tolvik_audio_engine_take_and_reset_playback_sequence(TolvikAudioEngine* engine,
                                                          TolvikPlaybackSequence* sequence);
double tolvik_region_envelope_calculate_gain(double position, double start, double stop,
                                             double fade_in_end, double fade_out_start);

/* ---- levels, gains and channel counts ---- */
uint16_t tolvik_audio_engine_get_input_channel_count(const TolvikAudioEngine* engine);
uint16_t tolvik_audio_engine_get_output_channel_count_at_index(const TolvikAudioEngine* engine,
                                                               size_t index);
uint16_t tolvik_audio_engine_get_master_output_channel_count(const TolvikAudioEngine* engine);
TolvikLevelPair tolvik_audio_engine_get_input_peak_level(const TolvikAudioEngine* engine);
TolvikLevelPair tolvik_audio_engine_get_input_average_level(const TolvikAudioEngine* engine);
/* The input's peak as a magnitude (1.0 is full scale), not limited to the meters'
   -60 dB floor: 0 for digital silence or without a device. */
TolvikLevelPair tolvik_audio_engine_get_input_peak_magnitude(const TolvikAudioEngine* engine);
TolvikLevelPair tolvik_audio_engine_get_output_peak_level_at_index(const TolvikAudioEngine* engine,
                                                                   size_t index);
TolvikLevelPair tolvik_audio_engine_get_output_average_level_at_index(
    const TolvikAudioEngine* engine, size_t index);
TolvikLevelPair tolvik_audio_engine_get_master_output_peak_level(const TolvikAudioEngine* engine);
TolvikLevelPair tolvik_audio_engine_get_master_output_average_level(
    const TolvikAudioEngine* engine);
float tolvik_audio_engine_get_input_gain(const TolvikAudioEngine* engine);
/* Every input's gain at once. */
void tolvik_audio_engine_set_input_gain(TolvikAudioEngine* engine, float normalized_gain);
/* One device input (0-based) at a time: its gain, its meter in decibels (peak in
   `left`, average in `right`; 0 for an input the device lacks or without a device)
   and its peak as a magnitude. Inputs past the 32nd are neither metered nor
   recorded. */
void tolvik_audio_engine_set_input_channel_gain(TolvikAudioEngine* engine, uint16_t channel,
                                                float normalized_gain);
TolvikLevelPair tolvik_audio_engine_get_input_channel_level(const TolvikAudioEngine* engine,
                                                            uint16_t channel);
float tolvik_audio_engine_get_input_channel_peak_magnitude(const TolvikAudioEngine* engine,
                                                           uint16_t channel);
/* Whether any device input reached full scale since the last call. */
bool tolvik_audio_engine_take_input_clipped(TolvikAudioEngine* engine);
float tolvik_audio_engine_get_output_gain_at_index(const TolvikAudioEngine* engine, size_t index);
void tolvik_audio_engine_set_output_gain_at_index(TolvikAudioEngine* engine, size_t index,
                                                  float normalized_gain);
float tolvik_audio_engine_get_master_output_gain(const TolvikAudioEngine* engine);
void tolvik_audio_engine_set_master_output_gain(TolvikAudioEngine* engine, float normalized_gain);
float tolvik_normalize_decibel(float decibel);
float tolvik_decibel_to_magnitude(float decibel);
float tolvik_magnitude_to_decibel(float magnitude);
size_t tolvik_get_output_channel_strip_count_max(void);
size_t tolvik_get_plugin_slot_count_max_per_output_channel(void);

/* ---- the master's loudness ---- */
/* What a figure of TolvikLoudnessReading holds while its has_ flag is false: a
   number below any the meter shows, never infinity or NaN. */
#define TOLVIK_LOUDNESS_NONE (-200.0)

/* The master as a loudness meter measures it while playing or recording, from the
   start of the playback (or of a take begun from a stop). Measured on a worker of
   the engine from what the audio thread rendered, some 20 ms behind it. */
typedef struct TolvikLoudnessReading {
    double momentary_lufs;  /* the last 400 ms; once 400 ms were heard */
    double short_term_lufs; /* the last 3 s; once 3 s were heard */
    double integrated_lufs; /* gated, since the start; once a block rose above -70 LUFS */
    double true_peak_dbtp;  /* the highest true peak since the start */
    bool has_momentary;
    bool has_short_term;
    bool has_integrated;
    bool has_true_peak;
    /* Blocks of the master the meter never got (its worker fell half a second
       behind); the figures leave them out. */
    uint64_t dropped_blocks;
} TolvikLoudnessReading;

/* Control thread. Every has_ flag false without an engine, before the first
   playback and right after a playback starts; the figures stay after it stops. */
TolvikLoudnessReading tolvik_audio_engine_get_loudness(const TolvikAudioEngine* engine);

/* ---- recording ---- */
bool tolvik_audio_engine_start_recording(TolvikAudioEngine* engine, size_t channel_index,
                                         const char* file_path);
/* One file of a recording: the channel strip it is for (its own clips fall silent
   while it records), the file and the device inputs (0-based) it takes: one gives a
   mono file, two a stereo one. An input the device lacks records silence. */
typedef struct TolvikRecordingTake {
    size_t channel_index;
    const char* file_path;
    uint16_t inputs[2];
    uint16_t input_count;
} TolvikRecordingTake;
/* Starts every take at the same device frame; they all end at the same frame at
   stop. False, and nothing starts, while recording, without a device input, or for
   a take without a valid path, with no or more than two inputs, or two takes into
   one file. An update 1 comes for each take, and one for each file at stop. */
bool tolvik_audio_engine_start_recordings(TolvikAudioEngine* engine,
                                          const TolvikRecordingTake* takes, size_t count);
void tolvik_audio_engine_stop_recording(TolvikAudioEngine* engine);

/* ---- import ---- */
void tolvik_audio_engine_create_buffer_from_file(TolvikAudioEngine* engine, const char* file_path);

/* ---- splitting a file into its channels ---- */
/* A field recorder's poly WAV holds a microphone per channel; written out as one
   mono file per channel, each can be imported onto a track of its own. These
   need no engine, and any thread may call them. */
typedef struct TolvikChannelSplit TolvikChannelSplit;

/* Told the fraction written (0...1) now and then, on the splitting thread;
   answers false to stop the split. */
typedef bool (*TolvikSplitProgressCallback)(void* context, double fraction);

/* The channels of a WAV file (also RF64 or Wave64) as its header gives them; 0
   for a file that cannot be read as one (an MP3 among them). Reads the header
   only. */
uint16_t tolvik_wav_file_channel_count(const char* path);
/* Blocks until done. Writes channel N (counted from 1) of the WAV file at
   source_path into folder (made when missing) as the mono WAV "<name> ch N.wav",
   <name> being the source's file name without its extension; when that name is
   taken, as "<name> ch N (2).wav", "(3)" and on. The samples stay as they are:
   the same rate and sample format; a file past 4 GB is RF64. The callback (may
   be NULL) can stop it. A split that fails or is stopped removes what it wrote.
   NULL only for an argument that is NULL or not UTF-8. */
TolvikChannelSplit* tolvik_split_wav_file_channels(const char* source_path, const char* folder,
                                                   TolvikSplitProgressCallback progress,
                                                   void* context);
/* The files written, one per channel in order; 0 when the split failed or was
   stopped. */
size_t tolvik_channel_split_get_count(const TolvikChannelSplit* split);
/* The mono file of a channel; NULL for an index at or beyond the count. */
char* tolvik_channel_split_copy_path_at_index(const TolvikChannelSplit* split, size_t index);
/* The name of its track, "<name> ch N" (also when the file took another name);
   NULL for an index at or beyond the count. */
char* tolvik_channel_split_copy_track_name_at_index(const TolvikChannelSplit* split, size_t index);
/* Why the split failed; empty when it did not fail (also when it was stopped). */
char* tolvik_channel_split_copy_error(const TolvikChannelSplit* split);
void tolvik_channel_split_release(TolvikChannelSplit* split);

/* ---- export and chapters ---- */
void tolvik_audio_engine_export_to_file(TolvikAudioEngine* engine, const char* output_path,
                                        bool is_mp3, uint16_t channel_count, uint32_t sample_rate,
                                        uint32_t block_size, const TolvikChapterSequence* chapters,
                                        const TolvikPluginSubstitutionMap* substitutions);
/* What an export does beyond writing the mix. */
typedef struct TolvikExportOptions {
    /* Render once to measure, then again with the gain that brings the integrated
       loudness to target_loudness_lufs (-70...0); a true-peak limiter keeps the
       peaks at or below -1 dBTP. A silent mix is written unchanged. Updates 12 and
       13 report the measurements. */
    bool normalize_loudness;
    double target_loudness_lufs;
    /* Also write the chapters as JSON beside the audio file ("show.mp3" ->
       "show.chapters.json"); a failure to write them is the export's error. */
    bool write_json_chapters;
} TolvikExportOptions;

/* tolvik_audio_engine_export_to_file with options (null: none). A loudness target
   outside -70...0 or not finite starts nothing and gives update 9 with an error. */
void tolvik_audio_engine_export_to_file_with_options(
    TolvikAudioEngine* engine, const char* output_path, bool is_mp3, uint16_t channel_count,
    uint32_t sample_rate, uint32_t block_size, const TolvikChapterSequence* chapters,
    const TolvikPluginSubstitutionMap* substitutions, const TolvikExportOptions* options);
void tolvik_audio_engine_cancel_export(TolvikAudioEngine* engine);
/* The JSON chapters file an export to output_path writes beside it (released with
   tolvik_c_string_release); NULL for a NULL or malformed path. */
char* tolvik_copy_json_chapters_path(const char* output_path);
TolvikChapterSequence* tolvik_chapter_sequence_create(void);
void tolvik_chapter_sequence_add_chapter(TolvikChapterSequence* sequence, const char* title,
                                         double start_seconds);
void tolvik_chapter_sequence_release(TolvikChapterSequence* sequence);
TolvikPluginSubstitutionMap* tolvik_plugin_substitution_map_create(void);
void tolvik_plugin_substitution_map_insert(TolvikPluginSubstitutionMap* map, void* live_handle,
                                           void* substitute_handle);
void tolvik_plugin_substitution_map_release(TolvikPluginSubstitutionMap* map);

/* ---- measuring a source ---- */
/* What a region of a source holds, as it plays: its left and right channels (a
   mono source as its one channel, as an export measures a mono file). */
typedef struct TolvikSourceLoudness {
    /* False when no 400 ms block rose above the absolute gate of -70 LUFS (a
       region of silence, or shorter than 400 ms); integrated_lufs is then -70. */
    bool has_loudness;
    /* Gated integrated loudness (ITU-R BS.1770), in LUFS. */
    double integrated_lufs;
    /* The largest sample magnitude, 1.0 at full scale; 0 for digital silence. */
    double sample_peak;
    /* False when part of the region was not loaded yet and counted as silence. */
    bool complete;
} TolvikSourceLoudness;

/* Told the fraction measured (0...1) now and then, on the measuring thread;
   answers false to stop the measurement. */
typedef bool (*TolvikMeasureProgressCallback)(void* context, double fraction);

/* Control thread: seconds [from, to) of a source the engine holds (an imported
   file or a take), kept for measuring on another thread: the audio is shared with
   the engine, not copied. NULL for a source the engine does not hold or a region
   that is not finite. Release every region before the engine. */
TolvikSourceRegion* tolvik_audio_engine_open_source_region(TolvikAudioEngine* engine,
                                                           const char* source_id, double from,
                                                           double to);
/* Any thread but the audio thread, one call at a time per region; the engine may
   play meanwhile. Fills *result and answers true, or answers false when the
   callback (may be NULL) stopped it or an argument is NULL. */
bool tolvik_source_region_measure(const TolvikSourceRegion* region,
                                  TolvikMeasureProgressCallback progress, void* context,
                                  TolvikSourceLoudness* result);
/* The same for several regions measured as one programme, as a listener hears the
   pieces of one take one after another: their 400 ms blocks gated together, the
   largest peak of all, complete only when every region was. Answers false when
   the callback stopped it or an argument is NULL. */
bool tolvik_source_regions_measure(const TolvikSourceRegion* const* regions, size_t count,
                                   TolvikMeasureProgressCallback progress, void* context,
                                   TolvikSourceLoudness* result);
/* Any thread but the audio thread, one call at a time per region; the engine may
   play meanwhile. Writes power[k] for k < count: the mean square of the region's
   samples (its channels averaged) in window k of window_seconds, window k
   beginning k * window_seconds into the region; a window the region ends inside
   counts the rest as silence, windows after its end are 0. *complete (may be
   NULL) becomes false when part of the region was not loaded yet and counted as
   silence. Answers false when the callback (may be NULL) stopped it or an
   argument is NULL or not a positive window. */
bool tolvik_source_region_measure_window_power(const TolvikSourceRegion* region,
                                               double window_seconds, float* power, size_t count,
                                               TolvikMeasureProgressCallback progress,
                                               void* context, bool* complete);
/* Control thread: the track strips as a listener hears them, for measuring off
   the control thread: an offline render of the project as the engine plays it now
   (the last playback sequence sent, the strips' gains, mute and solo, their effects
   replaced by the copies `substitutions` names, made for this rate, two channels
   and block_size; an effect without a copy is left out, as in an export). NULL
   without a rate or block size. Release before the engine and the copies. */
TolvikStripRender* tolvik_audio_engine_open_strip_render(
    TolvikAudioEngine* engine, uint32_t sample_rate, uint32_t block_size,
    const TolvikPluginSubstitutionMap* substitutions);
/* Any thread but the audio thread, one call at a time per render. Renders the
   timeline from `from` seconds (the effects first run for two seconds before it,
   so that they settle; the strips' effect delays are made up) and writes power[k]
   for k < count: the mean square of the sum of the strips in strip_mask (bit i:
   strip i), its channels averaged, over window k of window_seconds beginning k
   windows after `from`. *complete (may be NULL) becomes false, and nothing is
   rendered, while a source of those strips is still being read (it would pass for
   silence). Answers false when the callback (may be NULL) stopped it or an
   argument is NULL or not a positive window. */
bool tolvik_strip_render_measure_window_power(TolvikStripRender* render, uint32_t strip_mask,
                                              double from, double window_seconds, float* power,
                                              size_t count, TolvikMeasureProgressCallback progress,
                                              void* context, bool* complete);
/* Any thread, before the engine is released. */
void tolvik_strip_render_release(TolvikStripRender* render);
/* The length of the region in seconds (0 for NULL); any thread. */
double tolvik_source_region_get_duration(const TolvikSourceRegion* region);
/* Any thread, before the engine is released. */
void tolvik_source_region_release(TolvikSourceRegion* region);

/* ---- plug-in slots (strip index: 0...15 a track strip, negative the master strip) ---- */
void tolvik_audio_engine_mount_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                              size_t slot_index, void* handle);
void tolvik_audio_engine_bypass_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                               size_t slot_index, bool bypassed);
void tolvik_audio_engine_unmount_plugin_at_slot(TolvikAudioEngine* engine, int64_t strip_index,
                                                size_t slot_index);
void tolvik_audio_engine_unmount_all_plugins(TolvikAudioEngine* engine);
void tolvik_audio_engine_update_plugin_slot_layout(TolvikAudioEngine* engine,
                                                   const TolvikPluginSlotEntry* entries,
                                                   size_t count);

#ifdef __cplusplus
}
#endif

#endif /* TOLVIK_H */
