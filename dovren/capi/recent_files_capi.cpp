// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"
#include "controllers/recent_project_controller.h"

using dovren::capi::utf8_arg;
using dovren::capi::with_handle;
using dovren::capi::with_handle_void;

extern "C" {

// Sends recent-project list calls to the recent_files member held directly by the DovrenController
// handle, which is why these use with_handle instead of going through the ProjectController. A
// path argument that fails utf8_arg is dropped with no effect and no log entry. When
// entry_at_index gives no entry, or with_handle answers its null fallback, the copy call returns a
// string built from an empty value instead of a null pointer.
void dovren_recent_files_set_cache_file_path(DovrenController* controller, const char* path) {
    with_handle_void(controller, [&](DovrenController& c) {
        if (auto text = utf8_arg(path))
            c.recent_files.set_recent_file_path(std::move(*text));
    });
}

uint64_t dovren_recent_files_number_of_entries(DovrenController* controller) {
    return with_handle(controller, uint64_t{0}, [](DovrenController& c) {
        return uint64_t{c.recent_files.number_of_entries()};
    });
}

char* dovren_recent_files_copy_entry_at_index(DovrenController* controller, uint64_t index) {
    char* entry =
        with_handle(controller, static_cast<char*>(nullptr), [&](DovrenController& c) -> char* {
            auto text = c.recent_files.entry_at_index(index);
            return text ? dovren::capi::owned_c_string(*text) : nullptr;
        });
    return entry != nullptr ? entry : dovren::capi::owned_c_string({});
}

void dovren_recent_files_insert_or_update_entry(DovrenController* controller,
                                                const char* project_path) {
    with_handle_void(controller, [&](DovrenController& c) {
        if (auto text = utf8_arg(project_path))
            c.recent_files.insert_or_update(*text);
    });
}

void dovren_recent_files_delete_entry(DovrenController* controller, const char* project_path) {
    with_handle_void(controller, [&](DovrenController& c) {
        if (auto text = utf8_arg(project_path))
            c.recent_files.delete_entry(*text);
    });
}

void dovren_recent_files_clear_all_entries(DovrenController* controller) {
    with_handle_void(controller, [](DovrenController& c) { c.recent_files.clear_all_entries(); });
}

}  // extern "C"
