// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"

using dovren::ChapterId;
using dovren::ProjectController;
using dovren::capi::id_or_absent;
using dovren::capi::with_controller;
using dovren::capi::with_controller_void;

extern "C" {

uint64_t dovren_controller_get_number_of_chapters(DovrenController* controller) {
    return with_controller(controller, uint64_t{0},
                           [](ProjectController& p) { return uint64_t{p.number_of_chapters()}; });
}

// Answers kAbsentId for a null handle, for a thrown exception, or when chapter_id_at_index gives
// no id, so callers test the answer against kAbsentId.
uint64_t dovren_controller_get_chapter_id_at_index(DovrenController* controller, uint64_t index) {
    return with_controller(controller, dovren::kAbsentId, [&](ProjectController& p) {
        return id_or_absent(p.chapter_id_at_index(index));
    });
}

// A NaN or infinite start is dropped before the handle is even checked, so no chapter is added and
// nothing is logged.
void dovren_controller_add_chapter(DovrenController* controller, double start_seconds) {
    if (!dovren::capi::all_finite(start_seconds))
        return;
    with_controller_void(controller,
                         [&](ProjectController& p) { p.add_new_chapter(start_seconds); });
}

// An unknown id is passed to delete_chapter as it stands; only a null handle is screened here.
void dovren_controller_delete_chapter(DovrenController* controller, uint64_t chapter_id) {
    with_controller_void(controller,
                         [&](ProjectController& p) { p.delete_chapter(ChapterId(chapter_id)); });
}

// A non-finite new start leaves the chapter where it is, because all_finite fails before the model
// is reached.
void dovren_controller_shift_chapter(DovrenController* controller, uint64_t chapter_id,
                                     double new_start_seconds) {
    if (!dovren::capi::all_finite(new_start_seconds))
        return;
    with_controller_void(controller, [&](ProjectController& p) {
        p.shift_chapter(ChapterId(chapter_id), new_start_seconds);
    });
}

void dovren_controller_select_chapter(DovrenController* controller, uint64_t chapter_id) {
    with_controller_void(controller,
                         [&](ProjectController& p) { p.select_chapter(ChapterId(chapter_id)); });
}

void dovren_controller_deselect_chapter(DovrenController* controller) {
    with_controller_void(controller, [](ProjectController& p) { p.deselect_chapter(); });
}

// Also false for a null handle or a thrown exception.
bool dovren_controller_has_selected_chapters(DovrenController* controller) {
    return with_controller(controller, false,
                           [](ProjectController& p) { return p.has_selected_chapters(); });
}

// The caller owns the answer and frees it with dovren_c_string_release.
char* dovren_chapter_copy_title(DovrenController* controller, uint64_t chapter_id) {
    // A null result here covers a null handle, a thrown exception, an unknown chapter and a failed
    // allocation inside owned_c_string.
    char* title = with_controller(controller, static_cast<char*>(nullptr),
                                  [&](ProjectController& p) -> char* {
                                      auto chapter = p.get_chapter(ChapterId(chapter_id));
                                      if (!chapter) {
                                          return nullptr;
                                      }
                                      return dovren::capi::owned_c_string(chapter->get().title());
                                  });
    // An unknown chapter answers an empty string rather than nothing at all.
    return title != nullptr ? title : dovren::capi::owned_c_string({});
}

// An unknown chapter and a null handle both answer 0.0, the same value a chapter starting at the
// very beginning gives.
double dovren_chapter_from_sec(DovrenController* controller, uint64_t chapter_id) {
    return with_controller(controller, 0.0, [&](ProjectController& p) {
        auto chapter = p.get_chapter(ChapterId(chapter_id));
        return chapter ? chapter->get().from_sec() : 0.0;
    });
}

bool dovren_chapter_is_selected(DovrenController* controller, uint64_t chapter_id) {
    return with_controller(controller, false, [&](ProjectController& p) {
        auto chapter = p.get_chapter(ChapterId(chapter_id));
        return chapter ? chapter->get().is_selected() : false;
    });
}

// A null or invalid UTF-8 title leaves the chapter's title unchanged; converting it inside the
// lambda keeps any allocation failure inside the guard.
void dovren_chapter_set_title(DovrenController* controller, uint64_t chapter_id,
                              const char* title) {
    with_controller_void(controller, [&](ProjectController& p) {
        if (auto text = dovren::capi::utf8_arg(title)) {
            p.set_chapter_title(ChapterId(chapter_id), std::move(*text));
        }
    });
}

}  // extern "C"
