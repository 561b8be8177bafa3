// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the loudness of a source's region off the control thread.
#include <algorithm>
#include <cmath>

#include "buffer/saturating.h"
#include "capi/c_boundary.h"
#include "capi/handles.h"
#include "measure/region_loudness.h"
#include "measure/window_power.h"

using tolvik::capi::guarded;
using tolvik::capi::guarded_void;

namespace {
// What a region of silence reports as its loudness: the absolute gate.
constexpr double kNoLoudness = -70.0;
}  // namespace

extern "C" {

TolvikSourceRegion* tolvik_audio_engine_open_source_region(TolvikAudioEngine* engine,
                                                           const char* source_id, double from,
                                                           double to) {
    if (engine == nullptr || !std::isfinite(from) || !std::isfinite(to))
        return nullptr;
    const auto id = tolvik::capi::utf8_view(source_id);
    if (!id)
        return nullptr;
    return guarded<TolvikSourceRegion*>("tolvik_audio_engine_open_source_region", nullptr, [&] {
        tolvik::Shared<tolvik::ChunkedLpcmBuffer> buffer =
            engine->engine.get_lpcm_data(tolvik::AudioBufferId(std::string(*id)));
        if (!buffer)
            return static_cast<TolvikSourceRegion*>(nullptr);
        const auto rate = static_cast<double>(buffer->sample_rate());
        const std::size_t first =
            std::min(tolvik::saturating_round(std::max(from, 0.0) * rate), buffer->len());
        const std::size_t end =
            std::clamp(tolvik::saturating_round(std::max(to, 0.0) * rate), first, buffer->len());
        return new TolvikSourceRegion{std::move(buffer), first, end};
    });
}

bool tolvik_source_region_measure(const TolvikSourceRegion* region,
                                  TolvikMeasureProgressCallback progress, void* context,
                                  TolvikSourceLoudness* result) {
    if (region == nullptr || result == nullptr)
        return false;
    return guarded<bool>("tolvik_source_region_measure", false, [&] {
        tolvik::MeasureProgress told;
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        const std::optional<tolvik::RegionLoudness> measured =
            tolvik::measure_region_loudness(*region->buffer, region->first, region->end, told);
        if (!measured)
            return false;
        const bool audible = std::isfinite(measured->integrated_lufs);
        *result =
            TolvikSourceLoudness{audible, audible ? measured->integrated_lufs : kNoLoudness,
                                 static_cast<double>(measured->sample_peak), measured->complete};
        return true;
    });
}

bool tolvik_source_region_measure_window_power(const TolvikSourceRegion* region,
                                               double window_seconds, float* power, size_t count,
                                               TolvikMeasureProgressCallback progress,
                                               void* context, bool* complete) {
    if (region == nullptr || (power == nullptr && count > 0) || !(window_seconds > 0.0) ||
        !std::isfinite(window_seconds))
        return false;
    return guarded<bool>("tolvik_source_region_measure_window_power", false, [&] {
        tolvik::MeasureProgress told;
        if (progress != nullptr)
            told = [progress, context](double fraction) { return progress(context, fraction); };
        bool loaded = true;
        const bool measured = tolvik::measure_window_power(
            *region->buffer, region->first, region->end, window_seconds,
            std::span<float>(power, count), loaded, told);
        if (complete != nullptr)
            *complete = loaded;
        return measured;
    });
}

double tolvik_source_region_get_duration(const TolvikSourceRegion* region) {
    if (region == nullptr || region->buffer->sample_rate() == 0)
        return 0.0;
    return static_cast<double>(region->end - region->first) /
           static_cast<double>(region->buffer->sample_rate());
}

void tolvik_source_region_release(TolvikSourceRegion* region) {
    guarded_void("tolvik_source_region_release", [&] { delete region; });
}

}  // extern "C"
