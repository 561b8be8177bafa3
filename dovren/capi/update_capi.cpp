#include "capi/c_boundary.h"
#include "controllers/update_controller.h"

extern "C" {

void dovren_controller_start_check_version_process(DovrenController*, const char*, const char*,
                                                   const char*) {}
char* dovren_controller_get_prompt_app_version(DovrenController*) {
    return dovren::capi::owned_c_string({});
}
void dovren_controller_ignore_latest_app_version(DovrenController*, const char*) {}

}  // extern "C"
