// SPDX-License-Identifier: GPL-3.0-or-later
#include "capi/c_boundary.h"

#include "morvane/log_line.h"

namespace dovren::capi {

// Writes one error line naming the C entry point and the exception text; the guard helpers in
// c_boundary.h call it.
void log_unexpected(const char* function, const char* what) noexcept {
    morvane::log_line("[ERROR] ", function, " failed: ", what);
}

}  // namespace dovren::capi

extern "C" void dovren_c_string_release(char* string) {
    dovren::capi::CStringAllocation::release(string);
}

// A failed allocation answers null instead of throwing into C.
extern "C" DovrenU64Vector* dovren_controller_u64_vector_create(void) {
    return dovren::capi::guarded("dovren_controller_u64_vector_create",
                                 static_cast<DovrenU64Vector*>(nullptr),
                                 [] { return new DovrenU64Vector(); });
}

// A null vector is ignored; a failed push_back is logged and leaves the vector unchanged.
extern "C" void dovren_controller_u64_vector_add(DovrenU64Vector* vector, uint64_t value) {
    if (vector == nullptr) {
        return;
    }
    dovren::capi::guarded_void(__func__, [&] { vector->values.push_back(value); });
}

extern "C" void dovren_controller_u64_vector_release(DovrenU64Vector* vector) {
    delete vector;
}
