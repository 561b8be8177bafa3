/* SPDX-License-Identifier: GPL-3.0-or-later */
/* A working VST3 module (it hands out the factory of a real one) that crashes
 * when its library is unloaded: at the end of every scan, unless the scanner
 * leaves it loaded. */
#include <dlfcn.h>
#include <stdbool.h>
#include <stdlib.h>

static void* real;

__attribute__((constructor)) static void load_real(void) {
    real = dlopen(REAL_VST3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
}

__attribute__((destructor)) static void crash_on_unload(void) {
    abort();
}

bool ModuleEntry(void* handle) {
    (void)handle;
    bool (*entry)(void*) = (bool (*)(void*))dlsym(real, "ModuleEntry");
    return entry == NULL || entry(real);
}

bool ModuleExit(void) {
    bool (*leave)(void) = (bool (*)(void))dlsym(real, "ModuleExit");
    return leave == NULL || leave();
}

void* GetPluginFactory(void) {
    void* (*factory)(void) = (void* (*)(void))dlsym(real, "GetPluginFactory");
    return factory != NULL ? factory() : NULL;
}
