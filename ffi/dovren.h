/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * The project model's C interface: every project edit, query, file operation,
 * recording step, the recent-projects list and the update check, over one
 * opaque controller handle.
 *
 * Conventions:
 * - Ids and indexes are uint64_t; "absent" is all ones (-1 read as signed).
 *   Functions answering a signed index (int64_t) answer -1 for none.
 * - A signed track id in the effect-slot functions selects the master bus when negative.
 * - Times are seconds (double); gains are normalized levels (0 silence, 1 unity),
 *   except a clip's gain, which is in decibels (gain_db).
 * - Input strings are NUL-terminated UTF-8; invalid UTF-8 makes a call do nothing
 *   unless its comment says otherwise.
 * - Returned strings and lists are owned copies: release strings with
 *   dovren_c_string_release and lists with their own release function.
 * - All functions are called from one thread (the user interface thread).
 */
#ifndef MORVANE_FFI_DOVREN_H
#define MORVANE_FFI_DOVREN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DovrenController DovrenController;
typedef struct DovrenAudioBufferList DovrenAudioBufferList;
typedef struct DovrenPluginSlotList DovrenPluginSlotList;
typedef struct DovrenU64Vector DovrenU64Vector;
typedef struct DovrenProjectSnapshot DovrenProjectSnapshot;

/* A closed interval of time in seconds. */
typedef struct DovrenAudioRegion {
    double from;
    double to;
} DovrenAudioRegion;

/* What a clip shows, read in one lookup (a lane of thousands of clips reads every
 * clip after each edit). */
typedef struct DovrenClipState {
    DovrenAudioRegion source_region;
    DovrenAudioRegion track_region;
    double fade_in_duration;
    double fade_out_duration;
    double gain_db;
    bool is_selected;
    bool is_recording;
} DovrenClipState;

/* Clip selection styles for dovren_controller_select_clips; other values act as EMPTY. */
enum {
    DOVREN_SELECTION_STYLE_EMPTY = 0,
    DOVREN_SELECTION_STYLE_MONO = 1,
    DOVREN_SELECTION_STYLE_UNION = 2,
    DOVREN_SELECTION_STYLE_TOGGLE = 3
};

/* Results of dovren_controller_load_project_from. */
enum {
    DOVREN_PROJECT_FILE_IO_SUCCESS = 0,
    DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED = 1001,
    DOVREN_PROJECT_FILE_IO_APP_OUTDATED = 1002
};

/* ---- lifecycle and per-tick work ---- */
DovrenController* dovren_controller_create(void);
void dovren_controller_destroy(DovrenController* controller);
void dovren_controller_update(DovrenController* controller);

/* ---- project file ---- */
uint64_t dovren_controller_load_project_from(DovrenController* controller, const char* path);
bool dovren_controller_save_project_to(DovrenController* controller, const char* path);
bool dovren_controller_has_project_changed(DovrenController* controller, const char* path);
void dovren_controller_reset_project(DovrenController* controller);
/* Grows with every change to the project (and every request for one); equal
 * counts mean nothing changed in between. */
uint64_t dovren_controller_get_change_count(DovrenController* controller);
/* A copy of the project as it is now, to save on another thread while the
 * controller goes on: the snapshot functions touch only the snapshot. NULL when
 * no copy could be made. */
DovrenProjectSnapshot* dovren_controller_snapshot_project(DovrenController* controller);
bool dovren_project_snapshot_save_to(const DovrenProjectSnapshot* snapshot, const char* path);
void dovren_project_snapshot_release(DovrenProjectSnapshot* snapshot);
/* Reads a project file without touching any controller, so that a file that
 * cannot be opened leaves the open project as it is. NULL when it cannot be
 * opened. *result (when result is not NULL) is a DOVREN_PROJECT_FILE_IO_* value;
 * *error (when error is not NULL) is an owned text saying why, empty on success
 * (release with dovren_c_string_release). */
DovrenProjectSnapshot* dovren_project_snapshot_read_from(const char* path, uint64_t* result,
                                                         char** error);
/* Makes a copy of the snapshot the controller's project, as opening its file would. */
void dovren_controller_reset_project_to_snapshot(DovrenController* controller,
                                                 const DovrenProjectSnapshot* snapshot);

/* ---- project settings ---- */
/* How the project was last exported (format, rate, channels, loudness target in
   LUFS with 0 for none, JSON chapters). */
typedef struct DovrenExportSettings {
    bool mp3;
    uint32_t sample_rate;
    uint16_t channel_count;
    int32_t loudness_target;
    bool json_chapters;
} DovrenExportSettings;
/* False, and *settings untouched, for a project never exported. */
bool dovren_project_get_export_settings(DovrenController* controller,
                                        DovrenExportSettings* settings);
/* Kept with the project (not an edit: nothing to undo); choices an export cannot
   be made with are refused. */
bool dovren_controller_set_export_settings(DovrenController* controller,
                                           const DovrenExportSettings* settings);
uint64_t dovren_project_get_samples_per_second(DovrenController* controller);
double dovren_project_get_pixels_per_second(DovrenController* controller);
double dovren_project_get_playhead_position_in_seconds(DovrenController* controller);
double dovren_project_get_master_gain(DovrenController* controller);
uint64_t dovren_controller_set_samples_per_second(DovrenController* controller, uint64_t rate);
double dovren_controller_set_pixels_per_second(DovrenController* controller, double value);
double dovren_controller_set_playhead_position_in_seconds(DovrenController* controller,
                                                          double seconds);
double dovren_controller_set_master_gain(DovrenController* controller, double gain);

/* ---- tracks ---- */
uint64_t dovren_controller_get_number_of_tracks(DovrenController* controller);
uint64_t dovren_controller_get_track_id_at_index(DovrenController* controller, uint64_t index);
int64_t dovren_controller_index_of_track(DovrenController* controller, uint64_t track_id);
int64_t dovren_controller_index_of_armed_track(DovrenController* controller);
int64_t dovren_controller_index_of_selected_track(DovrenController* controller);
uint64_t dovren_controller_add_track(DovrenController* controller, uint64_t index);
void dovren_controller_swap_tracks(DovrenController* controller, uint64_t index_a,
                                   uint64_t index_b);
void dovren_controller_delete_track(DovrenController* controller, uint64_t index);
void dovren_controller_select_track(DovrenController* controller, uint64_t track_id);
void dovren_controller_arm_track_for_recording(DovrenController* controller, uint64_t track_id);
/* Arms or disarms one track, leaving the others as they are: every armed track
   records at once. */
void dovren_track_set_armed_for_recording(DovrenController* controller, uint64_t track_id,
                                          bool armed);
void dovren_controller_set_track_name(DovrenController* controller, uint64_t track_id,
                                      const char* name);
char* dovren_track_copy_name(DovrenController* controller, uint64_t track_id);
bool dovren_track_is_selected(DovrenController* controller, uint64_t track_id);
bool dovren_track_is_armed_for_recording(DovrenController* controller, uint64_t track_id);
bool dovren_track_is_mute(DovrenController* controller, uint64_t track_id);
bool dovren_track_is_solo(DovrenController* controller, uint64_t track_id);
double dovren_track_input_gain(DovrenController* controller, uint64_t track_id);
double dovren_track_output_gain(DovrenController* controller, uint64_t track_id);
double dovren_track_set_input_gain(DovrenController* controller, uint64_t track_id, double gain);
double dovren_track_set_output_gain(DovrenController* controller, uint64_t track_id, double gain);
/* The device input channels (0-based) the track records from: one (mono) or two (a
   stereo pair). Writes at most two into channels and answers how many there are (0
   for an unknown track). */
uint64_t dovren_track_get_input_channels(DovrenController* controller, uint64_t track_id,
                                         uint16_t channels[2]);
/* One undo step; false for an unknown track or a list that is not one or two
   distinct channels under 1024. */
bool dovren_track_set_input_channels(DovrenController* controller, uint64_t track_id,
                                     const uint16_t* channels, uint64_t count);
/* How many input channels the device has: a new track takes the lowest one no
   other track uses. Not saved. */
void dovren_controller_set_input_channel_count(DovrenController* controller, uint64_t count);
void dovren_track_toggle_mute(DovrenController* controller, uint64_t track_id);
void dovren_track_toggle_solo(DovrenController* controller, uint64_t track_id);

/* ---- clips ---- */
uint64_t dovren_controller_get_number_of_clips(DovrenController* controller, uint64_t track_id);
uint64_t dovren_controller_get_clip_id_at_index(DovrenController* controller, uint64_t track_id,
                                                uint64_t clip_index);
/* NULL for an unknown clip. */
char* dovren_clip_get_source_audio_id(DovrenController* controller, uint64_t clip_id);
DovrenAudioRegion dovren_clip_get_source_region(DovrenController* controller, uint64_t clip_id);
DovrenAudioRegion dovren_clip_get_track_region(DovrenController* controller, uint64_t clip_id);
double dovren_clip_get_fade_in_duration(DovrenController* controller, uint64_t clip_id);
double dovren_clip_get_fade_out_duration(DovrenController* controller, uint64_t clip_id);
/* The clip's gain in decibels, -60...+24 (0 for an unknown clip). */
double dovren_clip_get_gain_db(DovrenController* controller, uint64_t clip_id);
double dovren_clip_get_source_audio_duration(DovrenController* controller, uint64_t clip_id);
bool dovren_clip_is_selected(DovrenController* controller, uint64_t clip_id);
bool dovren_clip_is_recording(DovrenController* controller, uint64_t clip_id);
/* All zero and false for an unknown clip. */
DovrenClipState dovren_clip_get_state(DovrenController* controller, uint64_t clip_id);
/* Invalid UTF-8 in the source id gives an empty source id. */
void dovren_controller_add_clip(DovrenController* controller, uint64_t track_id,
                                const char* source_audio_id, double source_audio_duration,
                                double source_from, double source_to, double track_from,
                                double track_to);
uint64_t dovren_controller_import_clip(DovrenController* controller, uint64_t track_index,
                                       const char* source_audio_id, double duration, double start);
/* Files imported together: each on a new track of its own after the last, named
   track_names[i], all at start_seconds, in one undo step. Writes the clips' ids into
   clip_ids (may be NULL) in the order of the entries placed and answers how many
   were placed; an entry with invalid UTF-8 or a duration that is not finite and
   positive is passed over. */
uint64_t dovren_controller_import_onto_new_tracks(DovrenController* controller,
                                                  const char* const* source_audio_ids,
                                                  const double* durations,
                                                  const char* const* track_names, uint64_t count,
                                                  double start_seconds, uint64_t* clip_ids);
void dovren_controller_select_clip(DovrenController* controller, uint64_t clip_id);
void dovren_controller_select_clips(DovrenController* controller, const DovrenU64Vector* track_ids,
                                    int64_t selection_style, double from, double to);
void dovren_controller_deselect_all_clips(DovrenController* controller);
bool dovren_controller_has_selected_clips(DovrenController* controller);
void dovren_controller_update_clip_fade_in(DovrenController* controller, uint64_t clip_id,
                                           double seconds);
void dovren_controller_update_clip_fade_out(DovrenController* controller, uint64_t clip_id,
                                            double seconds);
/* One undo step; a gain outside -60...+24 dB is set to the nearest end of that range.
   NaN, or the gain the clip already has, changes nothing. */
void dovren_controller_update_clip_gain_db(DovrenController* controller, uint64_t clip_id,
                                           double gain_db);
/* gains_db[i] for clip_ids[i], all in one undo step, each as
   dovren_controller_update_clip_gain_db sets it; an unknown clip, NaN or a gain the
   clip already has is passed over, and a clip named twice gets its last gain.
   Answers how many clips changed; no step when none did. */
uint64_t dovren_controller_update_clip_gains_db(DovrenController* controller,
                                                const uint64_t* clip_ids, const double* gains_db,
                                                uint64_t count);
void dovren_controller_adjust_clip_region(DovrenController* controller, uint64_t clip_id,
                                          double track_from, double track_to);
bool dovren_controller_shift_clip(DovrenController* controller, int64_t track_offset,
                                  double time_offset);
double dovren_controller_shift_clip_offset_in_time(DovrenController* controller,
                                                   double time_offset);
int64_t dovren_controller_shift_clip_offset_in_index(DovrenController* controller,
                                                     int64_t track_offset);
void dovren_controller_copy_clips_in_region(DovrenController* controller,
                                            uint64_t first_track_index, uint64_t end_track_index,
                                            double from, double to);
void dovren_controller_cut_clips_in_region(DovrenController* controller, uint64_t first_track_index,
                                           uint64_t end_track_index, double from, double to);
void dovren_controller_delete_clips_in_region(DovrenController* controller,
                                              uint64_t first_track_index, uint64_t end_track_index,
                                              double from, double to);
void dovren_controller_cut_clip_by_region(DovrenController* controller, uint64_t clip_id,
                                          double from, double to);
void dovren_controller_delete_clip(DovrenController* controller, uint64_t clip_id);
void dovren_controller_delete_all_selected_clips(DovrenController* controller);
void dovren_controller_remove_gap(DovrenController* controller, uint64_t track_id, double time);
bool dovren_controller_delete_clip_and_remove_gap(DovrenController* controller, uint64_t clip_id);
/* Takes spans [froms[i], tos[i]) of project time out of every track in one undo
   step: the audio under them goes, clips and chapters after them move earlier,
   and each edge a span makes gets a fade of fade_seconds. Spans may overlap and
   come in any order; invalid ones are passed over. Answers how many stretches
   were removed (0 while recording, or when nothing lies after them). */
uint64_t dovren_controller_remove_time(DovrenController* controller, const double* froms,
                                       const double* tos, uint64_t count, double fade_seconds);
void dovren_controller_copy_clips_to_clipboard(DovrenController* controller, bool cut);
bool dovren_controller_can_paste(DovrenController* controller);
double dovren_controller_paste_clips_to_track(DovrenController* controller, double start);
/* How far into the source the clips that play it reach, in seconds of the source;
   0 when no clip plays it. A file put in its place must be at least this long. */
double dovren_controller_get_source_needed_duration(DovrenController* controller,
                                                    const char* source_audio_id);
/* Every clip that plays from_ids[i] plays to_ids[i] (durations[i] seconds long)
   instead, all in one undo step; the clips get new ids. Answers how many clips
   changed. An entry with invalid UTF-8 or a duration that is not finite and
   positive is skipped. */
uint64_t dovren_controller_relink_sources(DovrenController* controller, const char* const* from_ids,
                                          const char* const* to_ids, const double* durations,
                                          uint64_t count);

/* ---- chapters ---- */
uint64_t dovren_controller_get_number_of_chapters(DovrenController* controller);
uint64_t dovren_controller_get_chapter_id_at_index(DovrenController* controller, uint64_t index);
void dovren_controller_add_chapter(DovrenController* controller, double start_seconds);
void dovren_controller_delete_chapter(DovrenController* controller, uint64_t chapter_id);
void dovren_controller_shift_chapter(DovrenController* controller, uint64_t chapter_id,
                                     double new_start_seconds);
void dovren_controller_select_chapter(DovrenController* controller, uint64_t chapter_id);
void dovren_controller_deselect_chapter(DovrenController* controller);
bool dovren_controller_has_selected_chapters(DovrenController* controller);
char* dovren_chapter_copy_title(DovrenController* controller, uint64_t chapter_id);
double dovren_chapter_from_sec(DovrenController* controller, uint64_t chapter_id);
bool dovren_chapter_is_selected(DovrenController* controller, uint64_t chapter_id);
void dovren_chapter_set_title(DovrenController* controller, uint64_t chapter_id, const char* title);

/* ---- recording ---- */
bool dovren_controller_is_recording(DovrenController* controller);
/* Invalid UTF-8 in the path gives an empty path. */
void dovren_controller_start_recording(DovrenController* controller, const char* path);
/* A take on each of the `count` tracks (armed ones; others are left out) into the
   path of the same index, all at the playhead, ending together as one step. */
void dovren_controller_start_recordings(DovrenController* controller, const uint64_t* track_ids,
                                        const char* const* paths, uint64_t count);
/* Grows the takes to the playhead; answers the first take. */
uint64_t dovren_controller_update_recording(DovrenController* controller);
/* The same, writing up to `capacity` take ids; answers how many takes there are. */
uint64_t dovren_controller_update_recordings(DovrenController* controller, uint64_t* clip_ids,
                                             uint64_t capacity);
bool dovren_controller_end_recording(DovrenController* controller);
/* The takes being recorded lost audio: the device missed its deadline `count`
   times, about lost_seconds of input in all. Kept with each take's clips and saved
   with them. Before dovren_controller_end_recording; nothing outside a recording. */
void dovren_controller_set_recording_dropouts(DovrenController* controller, uint32_t count,
                                              double lost_seconds);
/* What a take lost while it was recorded: answers the count of dropouts (0 for
   none or an unknown clip) and writes the seconds lost to *lost_seconds (may be NULL). */
uint32_t dovren_clip_get_dropouts(DovrenController* controller, uint64_t clip_id,
                                  double* lost_seconds);

/* ---- history ---- */
bool dovren_controller_can_undo(DovrenController* controller);
bool dovren_controller_can_redo(DovrenController* controller);
void dovren_controller_undo(DovrenController* controller);
void dovren_controller_redo(DovrenController* controller);
/* Reading clears the flag. */
bool dovren_controller_has_track_sequence_updated(DovrenController* controller);

/* ---- audio files in use ---- */
DovrenAudioBufferList* dovren_controller_copy_audio_buffers_in_use(DovrenController* controller);
/* Every source a clip plays, and every source of a clip that undo or redo can
   bring back: the audio the project must never lose. */
DovrenAudioBufferList* dovren_controller_copy_audio_sources_to_keep(DovrenController* controller);
uint64_t dovren_audio_buffer_list_get_size(const DovrenAudioBufferList* list);
char* dovren_audio_buffer_list_copy_at_index(const DovrenAudioBufferList* list, uint64_t index);
void dovren_audio_buffer_list_destroy(DovrenAudioBufferList* list);

/* ---- effect slots (never recorded for undo) ---- */
void dovren_controller_mount_plugin(DovrenController* controller, int64_t track_id,
                                    uint64_t slot_index, const char* plugin_description_id,
                                    const char* plugin_name, const uint8_t* state,
                                    uint64_t state_length, uint64_t* out_new_slot_id,
                                    uint64_t* out_replaced_slot_id);
void dovren_controller_unmount_plugin(DovrenController* controller, int64_t track_id,
                                      uint64_t slot_index, uint64_t* out_removed_slot_id);
void dovren_controller_swap_plugins(DovrenController* controller, int64_t track_id_a,
                                    uint64_t slot_index_a, int64_t track_id_b,
                                    uint64_t slot_index_b);
uint64_t dovren_controller_get_plugin_slot_id(DovrenController* controller, int64_t track_id,
                                              uint64_t slot_index);
char* dovren_controller_copy_plugin_description_id(DovrenController* controller, uint64_t slot_id);
char* dovren_controller_copy_plugin_name(DovrenController* controller, uint64_t slot_id);
int64_t dovren_controller_get_plugin_state_size(DovrenController* controller, uint64_t slot_id);
bool dovren_controller_copy_plugin_state(DovrenController* controller, uint64_t slot_id,
                                         uint64_t length, uint8_t* destination);
void dovren_controller_set_plugin_state(DovrenController* controller, uint64_t slot_id,
                                        const uint8_t* bytes, uint64_t length);
bool dovren_controller_get_is_plugin_bypassed(DovrenController* controller, uint64_t slot_id);
void dovren_controller_set_is_plugin_bypassed(DovrenController* controller, uint64_t slot_id,
                                              bool bypassed);
DovrenPluginSlotList* dovren_controller_create_plugin_slot_list(DovrenController* controller);
uint64_t dovren_plugin_slot_list_get_size(const DovrenPluginSlotList* list);
uint64_t dovren_plugin_slot_list_get_slot_id_at_index(const DovrenPluginSlotList* list,
                                                      uint64_t index);
/* -1 for a master-bus entry. */
uint64_t dovren_plugin_slot_list_get_track_id_at_index(const DovrenPluginSlotList* list,
                                                       uint64_t index);
uint64_t dovren_plugin_slot_list_get_slot_index_at_index(const DovrenPluginSlotList* list,
                                                         uint64_t index);
void dovren_plugin_slot_list_release(DovrenPluginSlotList* list);

/* ---- recent projects ---- */
void dovren_recent_files_set_cache_file_path(DovrenController* controller, const char* path);
uint64_t dovren_recent_files_number_of_entries(DovrenController* controller);
char* dovren_recent_files_copy_entry_at_index(DovrenController* controller, uint64_t index);
void dovren_recent_files_insert_or_update_entry(DovrenController* controller,
                                                const char* project_path);
void dovren_recent_files_delete_entry(DovrenController* controller, const char* project_path);
void dovren_recent_files_clear_all_entries(DovrenController* controller);

/* ---- update check ---- */
void dovren_controller_start_check_version_process(DovrenController* controller,
                                                   const char* config_path, const char* app_version,
                                                   const char* build_id);
char* dovren_controller_get_prompt_app_version(DovrenController* controller);
void dovren_controller_ignore_latest_app_version(DovrenController* controller,
                                                 const char* config_path);

/* ---- small utilities ---- */
DovrenU64Vector* dovren_controller_u64_vector_create(void);
void dovren_controller_u64_vector_add(DovrenU64Vector* vector, uint64_t value);
void dovren_controller_u64_vector_release(DovrenU64Vector* vector);
void dovren_c_string_release(char* string);

#ifdef __cplusplus
}
#endif

#endif /* MORVANE_FFI_DOVREN_H */
