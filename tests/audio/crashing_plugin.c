/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Stands for a plug-in that takes its host down the moment it is loaded. */
#include <stdlib.h>

__attribute__((constructor)) static void crash_on_load(void) {
    abort();
}

/* What a VST3 module exports; never reached. */
void* GetPluginFactory(void) {
    return NULL;
}
