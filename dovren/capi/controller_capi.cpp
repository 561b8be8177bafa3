// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <vector>

#include "capi/c_boundary.h"
#include "controllers/update_controller.h"

using dovren::ProjectController;
using dovren::capi::guarded;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

// Exposes a DovrenController handle to C callers: creating and destroying it, a periodic update
// that goes to the update checker, undo, redo and project reset through the wrapped
// ProjectController, and two queries that copy audio file paths into a heap-allocated
// DovrenAudioBufferList. Each list is filled once, at the moment of the call, and is not tied to
// the project afterwards. Callers read it by size and index and then pass it to
// dovren_audio_buffer_list_destroy. Calls that return a value give with_controller a fallback,
// which is false or a null list.
struct DovrenAudioBufferList {
    std::vector<std::string> paths;
};

// The update checker is built when the handle is built. dovren_controller_update still tests it
// before each use, so a null result from create() only turns updates off.
DovrenController::DovrenController() : update_checker(dovren::UpdateController::create()) {}
DovrenController::~DovrenController() = default;

extern "C" {

DovrenController* dovren_controller_create(void) {
    return guarded(__func__, static_cast<DovrenController*>(nullptr),
                   [] { return new DovrenController(); });
}

void dovren_controller_destroy(DovrenController* controller) {
    // Deleting a null pointer does nothing, so destroying a null handle has no effect.
    delete controller;
}

void dovren_controller_update(DovrenController* controller) {
    // Uses with_handle_void rather than with_controller_void because the update checker is a
    // member of the handle itself, not of the ProjectController.
    dovren::capi::with_handle_void(controller, [](DovrenController& c) {
        if (c.update_checker) {
            c.update_checker->update();
        }
    });
}

void dovren_controller_reset_project(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.reset_project(); });
}

bool dovren_controller_can_undo(DovrenController* controller) {
    return with_controller(controller, false, [](ProjectController& p) { return p.can_undo(); });
}

bool dovren_controller_can_redo(DovrenController* controller) {
    return with_controller(controller, false, [](ProjectController& p) { return p.can_redo(); });
}

void dovren_controller_undo(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.undo(); });
}

void dovren_controller_redo(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.redo(); });
}

bool dovren_controller_has_track_sequence_updated(DovrenController* controller) {
    return with_controller(controller, false,
                           [](ProjectController& p) { return p.has_track_sequence_updated(); });
}

DovrenAudioBufferList* dovren_controller_copy_audio_buffers_in_use(DovrenController* controller) {
    return with_controller(
        controller, static_cast<DovrenAudioBufferList*>(nullptr), [](ProjectController& p) {
            // The unique_ptr frees the list if copying a path throws. release() hands ownership to
            // the caller only after every path is in.
            auto list = std::make_unique<DovrenAudioBufferList>();
            for (std::string_view path : p.data_source().get_audio_buffer_list()) {
                list->paths.emplace_back(path);
            }
            return list.release();
        });
}

DovrenAudioBufferList* dovren_controller_copy_audio_sources_to_keep(DovrenController* controller) {
    return with_controller(
        controller, static_cast<DovrenAudioBufferList*>(nullptr), [](ProjectController& p) {
            auto list = std::make_unique<DovrenAudioBufferList>();
            for (std::string_view path : p.data_source().get_audio_buffer_list())
                list->paths.emplace_back(path);
            // Paths from the data source come first, then each history source not already listed.
            // The linear find makes this quadratic in the number of paths. Example: buffers {a, b}
            // and history {b, c} give {a, b, c}. Duplicates inside the buffer list itself are
            // kept, because only history entries are checked.
            for (std::string_view path : p.history().audio_sources_in_history()) {
                if (std::find(list->paths.begin(), list->paths.end(), path) == list->paths.end())
                    list->paths.emplace_back(path);
            }
            return list.release();
        });
}

uint64_t dovren_audio_buffer_list_get_size(const DovrenAudioBufferList* list) {
    // A null list reads as empty.
    return list == nullptr ? 0 : list->paths.size();
}

char* dovren_audio_buffer_list_copy_at_index(const DovrenAudioBufferList* list, uint64_t index) {
    // A null list, or an index at or past the end, gets a string built from an empty value instead
    // of a null pointer.
    if (list == nullptr || index >= list->paths.size()) {
        return dovren::capi::owned_c_string({});
    }
    return dovren::capi::owned_c_string(list->paths[index]);
}

void dovren_audio_buffer_list_destroy(DovrenAudioBufferList* list) {
    delete list;
}

}  // extern "C"
