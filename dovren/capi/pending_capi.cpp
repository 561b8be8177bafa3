// Families whose behaviour is not built yet: each answers its neutral result.
#include "capi/c_boundary.h"

extern "C" {

// Covers the clip-editing, clipboard, recording, project-file and recent-files entry points: every
// function ignores all its arguments and returns a fixed answer. Loading reports
// DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED. Saving and the other bool queries answer false, except
// has_project_changed, which answers true. Calls that return an id, such as import_clip and
// update_recording, answer kAbsentId. Offsets and counts answer zero, and the recent-entry copy
// answers a string built from an empty value. Void calls do nothing. No function reads the handle,
// so a null controller behaves the same as a real one.
uint64_t dovren_controller_load_project_from(DovrenController*, const char*) {
    return DOVREN_PROJECT_FILE_IO_FILE_CORRUPTED;
}
bool dovren_controller_save_project_to(DovrenController*, const char*) { return false; }
bool dovren_controller_has_project_changed(DovrenController*, const char*) { return true; }

uint64_t dovren_controller_import_clip(DovrenController*, uint64_t, const char*, double, double) {
    return dovren::kAbsentId;
}
void dovren_controller_update_clip_fade_in(DovrenController*, uint64_t, double) {}
void dovren_controller_update_clip_fade_out(DovrenController*, uint64_t, double) {}
void dovren_controller_adjust_clip_region(DovrenController*, uint64_t, double, double) {}
bool dovren_controller_shift_clip(DovrenController*, int64_t, double) { return false; }
double dovren_controller_shift_clip_offset_in_time(DovrenController*, double) { return 0.0; }
int64_t dovren_controller_shift_clip_offset_in_index(DovrenController*, int64_t) { return 0; }
void dovren_controller_copy_clips_in_region(DovrenController*, uint64_t, uint64_t, double,
                                            double) {}
void dovren_controller_cut_clips_in_region(DovrenController*, uint64_t, uint64_t, double,
                                           double) {}
void dovren_controller_delete_clips_in_region(DovrenController*, uint64_t, uint64_t, double,
                                              double) {}
void dovren_controller_cut_clip_by_region(DovrenController*, uint64_t, double, double) {}
void dovren_controller_delete_clip(DovrenController*, uint64_t) {}
void dovren_controller_delete_all_selected_clips(DovrenController*) {}
void dovren_controller_remove_gap(DovrenController*, uint64_t, double) {}
bool dovren_controller_delete_clip_and_remove_gap(DovrenController*, uint64_t) { return false; }
void dovren_controller_copy_clips_to_clipboard(DovrenController*, bool) {}
bool dovren_controller_can_paste(DovrenController*) { return false; }
double dovren_controller_paste_clips_to_track(DovrenController*, double) { return 0.0; }

bool dovren_controller_is_recording(DovrenController*) { return false; }
void dovren_controller_start_recording(DovrenController*, const char*) {}
uint64_t dovren_controller_update_recording(DovrenController*) { return dovren::kAbsentId; }
bool dovren_controller_end_recording(DovrenController*) { return false; }

void dovren_recent_files_set_cache_file_path(DovrenController*, const char*) {}
uint64_t dovren_recent_files_number_of_entries(DovrenController*) { return 0; }
char* dovren_recent_files_copy_entry_at_index(DovrenController*, uint64_t) {
    return dovren::capi::owned_c_string({});
}
void dovren_recent_files_insert_or_update_entry(DovrenController*, const char*) {}
void dovren_recent_files_delete_entry(DovrenController*, const char*) {}
void dovren_recent_files_clear_all_entries(DovrenController*) {}

}  // extern "C"
