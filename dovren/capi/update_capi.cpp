// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"
#include "controllers/update_controller.h"

using dovren::capi::owned_c_string;
using dovren::capi::utf8_arg;
using dovren::capi::with_handle;
using dovren::capi::with_handle_void;

extern "C" {

// Starts an update check with the three strings. It returns without a word when the controller has
// no update checker, or when utf8_arg yields nothing for any of the arguments, so the caller
// cannot tell that no check began.
void dovren_controller_start_check_version_process(DovrenController* controller,
                                                   const char* config_path, const char* app_version,
                                                   const char* build_id) {
    with_handle_void(controller, [&](DovrenController& c) {
        auto path = utf8_arg(config_path);
        auto version = utf8_arg(app_version);
        auto build = utf8_arg(build_id);
        if (!c.update_checker || !path || !version || !build) {
            return;
        }
        c.update_checker->start_check_process(*path, *version, *build);
    });
}

// Answers the version the checker offers as a string made by owned_c_string. A missing offer, a
// missing checker and a null or unusable controller all end in an empty string rather than a null
// pointer from this function's own logic.
char* dovren_controller_get_prompt_app_version(DovrenController* controller) {
    char* version = with_handle(controller, static_cast<char*>(nullptr), [&](DovrenController& c) {
        std::optional<std::string> offer;
        if (c.update_checker) {
            offer = c.update_checker->get_prompt_app_version();
        }
        return owned_c_string(offer.value_or(std::string()));
    });
    // No offer (or no checker, or no controller) answers an empty string.
    return version != nullptr ? version : owned_c_string({});
}

// Passes the config path to the checker's ignore_latest_version. Nothing happens without a checker
// or without a path that utf8_arg accepts.
void dovren_controller_ignore_latest_app_version(DovrenController* controller,
                                                 const char* config_path) {
    with_handle_void(controller, [&](DovrenController& c) {
        auto path = utf8_arg(config_path);
        if (!c.update_checker || !path) {
            return;
        }
        c.update_checker->ignore_latest_version(*path);
    });
}

}  // extern "C"
