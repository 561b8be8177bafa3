/* SPDX-License-Identifier: GPL-3.0-or-later */
/* LV2 plug-ins for the scanner's tests: one control input (index 0), one audio
 * input (1) and one audio output (2), like the Debian bundle whose description
 * the tests copy. With CRASH_IN_DESCRIPTOR the library crashes as soon as a
 * host asks it for its plug-ins. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    const char* URI;
    void* (*instantiate)(const void* descriptor, double rate, const char* bundle,
                         const void* const* features);
    void (*connect_port)(void* instance, uint32_t port, void* data);
    void (*activate)(void* instance);
    void (*run)(void* instance, uint32_t samples);
    void (*deactivate)(void* instance);
    void (*cleanup)(void* instance);
    const void* (*extension_data)(const char* uri);
} Descriptor;

typedef struct {
    float* ports[3];
} Amp;

static void* instantiate(const void* descriptor, double rate, const char* bundle,
                         const void* const* features) {
    (void)descriptor;
    (void)rate;
    (void)bundle;
    (void)features;
    return calloc(1, sizeof(Amp));
}

static void connect_port(void* instance, uint32_t port, void* data) {
    if (port < 3)
        ((Amp*)instance)->ports[port] = (float*)data;
}

static void activate(void* instance) {
    (void)instance;
}

static void run(void* instance, uint32_t samples) {
    Amp* amp = (Amp*)instance;
    if (amp->ports[1] != NULL && amp->ports[2] != NULL)
        memmove(amp->ports[2], amp->ports[1], samples * sizeof(float));
}

static void deactivate(void* instance) {
    (void)instance;
}

static void cleanup(void* instance) {
    free(instance);
}

static const void* extension_data(const char* uri) {
    (void)uri;
    return NULL;
}

#define TEST_PLUGIN(uri) \
    { uri, instantiate, connect_port, activate, run, deactivate, cleanup, extension_data }

static const Descriptor descriptors[] = {
    TEST_PLUGIN("urn:morvane:test:good"),
    TEST_PLUGIN("urn:morvane:test:odd-name"),
    TEST_PLUGIN("urn:morvane:test:non-ascii-name"),
    TEST_PLUGIN("urn:morvane:test:crashing"),
};

__attribute__((visibility("default"))) const Descriptor* lv2_descriptor(uint32_t index) {
#if defined(CRASH_IN_DESCRIPTOR)
    abort();
#endif
    return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : NULL;
}
