#include "capi/c_boundary.h"
#include "controllers/recent_project_controller.h"

using dovren::RecentProjectController;
using dovren::capi::guarded;
using dovren::capi::guarded_void;

namespace {

template <class R, class F>
R with_recent(DovrenController* controller, R neutral, F&& f) {
    if (controller == nullptr) {
        return neutral;
    }
    return guarded("recent files", neutral, [&]() -> R { return f(controller->recent_files); });
}

}  // namespace

extern "C" {

void dovren_recent_files_set_cache_file_path(DovrenController* controller, const char* path) {
    auto text = dovren::capi::utf8_arg(path);
    if (!text) {
        return;
    }
    with_recent(controller, 0, [&](RecentProjectController& r) {
        r.set_recent_file_path(std::move(*text));
        return 0;
    });
}

uint64_t dovren_recent_files_number_of_entries(DovrenController* controller) {
    return with_recent(controller, uint64_t{0},
                       [](RecentProjectController& r) { return uint64_t{r.number_of_entries()}; });
}

char* dovren_recent_files_copy_entry_at_index(DovrenController* controller, uint64_t index) {
    char* entry = with_recent(controller, static_cast<char*>(nullptr),
                              [&](RecentProjectController& r) -> char* {
                                  auto text = r.entry_at_index(index);
                                  return text ? dovren::capi::owned_c_string(*text) : nullptr;
                              });
    return entry != nullptr ? entry : dovren::capi::owned_c_string({});
}

void dovren_recent_files_insert_or_update_entry(DovrenController* controller,
                                                const char* project_path) {
    auto text = dovren::capi::utf8_arg(project_path);
    if (!text) {
        return;
    }
    with_recent(controller, 0, [&](RecentProjectController& r) {
        r.insert_or_update(*text);
        return 0;
    });
}

void dovren_recent_files_delete_entry(DovrenController* controller, const char* project_path) {
    auto text = dovren::capi::utf8_arg(project_path);
    if (!text) {
        return;
    }
    with_recent(controller, 0, [&](RecentProjectController& r) {
        r.delete_entry(*text);
        return 0;
    });
}

void dovren_recent_files_clear_all_entries(DovrenController* controller) {
    with_recent(controller, 0, [](RecentProjectController& r) {
        r.clear_all_entries();
        return 0;
    });
}

}  // extern "C"
