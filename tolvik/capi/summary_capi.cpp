// SPDX-License-Identifier: GPL-3.0-or-later
// Waveform summaries.
#include <new>

#include "capi/c_boundary.h"
#include "capi/handles.h"

using tolvik::capi::guarded;

extern "C" {

TolvikDecimatedSampleArray* tolvik_audio_engine_copy_decimated_samples(TolvikAudioEngine* engine,
                                                                       const char* buffer_id,
                                                                       double start_seconds,
                                                                       double end_seconds,
                                                                       double points_per_second) {
    // Never null, unless even an empty array cannot be allocated.
    auto* array = new (std::nothrow) TolvikDecimatedSampleArray;
    // A null engine still gets an empty array back, so the caller always has something to release.
    if (array == nullptr || engine == nullptr)
        return array;
    // The int that guarded answers with is not used. The array is returned whether the lambda
    // succeeds or not.
    guarded<int>("tolvik_audio_engine_copy_decimated_samples", 0, [&] {
        const tolvik::AudioBufferId id{std::string(tolvik::capi::utf8_or_empty(buffer_id))};
        // When no decimated data is found for the id and range, the array stays empty.
        if (auto samples = engine->engine.get_decimated_data(id, start_seconds, end_seconds,
                                                             points_per_second)) {
            array->samples = std::move(*samples);
        }
        return 0;
    });
    return array;
}

size_t tolvik_decimated_sample_array_get_length(const TolvikDecimatedSampleArray* array) {
    // A null array counts as length 0.
    return array != nullptr ? array->samples.size() : 0;
}

TolvikDecimatedSample tolvik_decimated_sample_array_get_at_index(
    const TolvikDecimatedSampleArray* array, size_t index) {
    // A null array or an index out of range gives a sample of zeros.
    if (array == nullptr || index >= array->samples.size())
        return {0.0f, 0.0f};
    const tolvik::DecimatedSample& sample = array->samples[index];
    return {sample.min, sample.max};
}

void tolvik_decimated_sample_array_release(TolvikDecimatedSampleArray* array) {
    // Deleting a null array does nothing.
    delete array;
}

}  // extern "C"
