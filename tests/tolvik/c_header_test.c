/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The engine header must be valid C: this file is compiled as C11. */
#include <stddef.h>

#include "tolvik.h"

/* The update record's payloads sit at +8 and +16, one 64-bit word each. */
_Static_assert(offsetof(TolvikAudioEngineUpdate, type) == 0, "type at 0");
_Static_assert(offsetof(TolvikAudioEngineUpdate, first) == 8, "first payload at +8");
_Static_assert(offsetof(TolvikAudioEngineUpdate, second) == 16, "second payload at +16");
_Static_assert(sizeof(TolvikAudioEngineUpdatePayload) == 8, "one 64-bit word");
_Static_assert(sizeof(TolvikDecimatedSample) == 8, "min, max");

/* Called from the C++ test: a round trip through the interface from C code. */
int tolvik_c_header_smoke(void) {
    TolvikAudioEngine* engine = tolvik_audio_engine_create();
    if (engine == NULL)
        return 1;
    tolvik_audio_engine_stop_playback(engine);
    TolvikAudioEngineUpdates* updates = tolvik_audio_engine_update(engine);
    int result = tolvik_audio_engine_updates_get_size(updates) == 1 ? 0 : 2;
    TolvikAudioEngineUpdate* update = tolvik_audio_engine_update_copy_at_index(updates, 0);
    if (update == NULL || update->type != TOLVIK_UPDATE_PLAYBACK_STATE_CHANGED ||
        update->first.boolean)
        result = 3;
    tolvik_audio_engine_update_release(update);
    tolvik_audio_engine_updates_release(updates);
    char* version = tolvik_get_version();
    if (version == NULL || version[0] != '0')
        result = 4;
    tolvik_c_string_release(version);
    tolvik_audio_engine_release(engine);
    return result;
}
