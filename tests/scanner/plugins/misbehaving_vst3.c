/* SPDX-License-Identifier: GPL-3.0-or-later */
/* VST3 modules that misbehave while a host scans them. Which way is chosen
 * when compiling: HANG_IN_FACTORY, EXIT_IN_FACTORY or ABORT_ON_LOAD. */
#include <stdlib.h>
#include <unistd.h>

#if defined(ABORT_ON_LOAD)
__attribute__((constructor)) static void crash_on_load(void) {
    abort();
}
#endif

/* What a VST3 module exports. */
void* GetPluginFactory(void) {
#if defined(HANG_IN_FACTORY)
    for (;;)
        pause();
#elif defined(EXIT_IN_FACTORY)
    exit(0);
#endif
    return NULL;
}
